/*
 * Defines the logging category "lumaro.browser", by which Qt's logging rules can filter.
 */
#include "BrowserLog.h"

Q_LOGGING_CATEGORY(lcBrowser, "lumaro.browser")
