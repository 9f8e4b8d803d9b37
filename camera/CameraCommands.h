#pragma once
// Settings a link's camera takes as commands rather than as device calls: its
// Wi-Fi name and password, a reboot and the picture size from its own size table.
// Results come back as the signals of Reports().
#include <QSize>
#include <QString>

class CameraCommandReports;

class CameraCommands
{
public:
    virtual ~CameraCommands() = default;

    // Where the commands' results are reported; lives as long as the link.
    virtual CameraCommandReports &Reports() = 0;

    virtual void SetWifiName(const QString &name) = 0;
    // An empty text clears the password.
    virtual void SetWifiPass(const QString &password) = 0;
    virtual void RequestReboot() = 0;

    // Positions run from the largest picture area to the smallest.
    virtual int QueryResolutionCount() = 0;
    // 0x0 for a position outside the known list.
    virtual QSize GetResolutionSize(int position) = 0;
    // False when nothing is sent (the current position, or one outside the list).
    virtual bool SetResolution(int position) = 0;
    // The size-table row of a position; -1 outside the list.
    virtual int PositionToRow(int position) const = 0;
    // -1 until the camera's picture size is found in the list.
    virtual int CurrentPosition() const = 0;
    // The current position's frame rate; 10 while it is unknown.
    virtual int GetCurrentFps() const = 0;
    // The size of the first picture the camera sent; 0x0 before it.
    virtual QSize FirstFrameSize() const = 0;
};
