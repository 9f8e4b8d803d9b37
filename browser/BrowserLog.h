#pragma once

#include <QLoggingCategory>

// Failures of the viewers (pictures that do not load, saves that fail).
Q_DECLARE_LOGGING_CATEGORY(lcBrowser)
