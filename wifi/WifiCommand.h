#pragma once
// One camera command with the values it sends, taken when it was raised.
#include <QByteArray>

struct WifiCommand {
    enum Code { None = 0, ChangeName = 1, ChangePass = 2, ChangeSize = 3, ClearPass = 4, Reboot = 5, FetchTable = 6 };
    int code = None;
    QByteArray text; // UTF-8 name or password
    int position = -1; // the size command's list position
};
