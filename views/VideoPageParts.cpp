/*
 * Makes the USB program's parts from the defaults and its command table; makeBar stays empty.
 */
#include "VideoPageParts.h"

#include "VideoPageCommands.h"

VideoPageParts VideoPageParts::usb()
{
    VideoPageParts parts;
    parts.commands = std::make_shared<const VideoCommandTable>(VideoPageCommands::Usb());
    return parts;
}
