#pragma once
// The translucent frame laid over the desktop that marks the part of the screen to record.
// The user moves it, resizes it by its edge handles or picks a preset size, and starts the
// recording with the button in its middle.
#include "ScreenRecBackend.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QAboutDialog;
class QPushButton;
class WindowShape;

class QScreenRecRect : public QWidget
{
    Q_OBJECT
public:
    // What a recording takes from the main window and its settings.
    struct RecordSettings {
        int audioIndex = -1;  // /Capture/AudioSel, -1 none
        int compression = 2;  // the main window's compression, 0..4
        quint32 window = 0;   // the main window's native window
        QString folder;       // the pictures folder, where the save dialog starts
    };

    // Edge thickness and handle length of the frame; a side of 106 pixels or less would
    // leave no room for the buttons between the handles.
    static constexpr int kEdge = 20;
    static constexpr int kHandle = 16;
    static constexpr int kMinSide = kHandle + 2 * 40 + 10;

    enum Button { Start, FullScreen, Preset1024, Preset800, Preset640, Cancel, ButtonCount };

    // The areas LayoutButtons gives a frame of this size.
    struct Layout {
        QRect move, left, top, right, bottom, close;
        QRect start, fullScreen, preset1024, preset800, preset640;
    };
    static Layout LayoutFor(QSize size);
    // The same with the row of size buttons and cancel moved clear of keepClear (frame
    // coordinates): left along the bottom edge, else to the top edge; where neither is clear
    // the row stays as it was.
    static Layout LayoutFor(QSize size, const QRegion &keepClear);

    // Null backend: the screen-recording library itself.
    explicit QScreenRecRect(QWidget *parent = nullptr, std::unique_ptr<ScreenRecBackend> backend = nullptr);
    ~QScreenRecRect() override;

    // Replaces the recording library (tests); not while recording.
    void SetBackend(std::unique_ptr<ScreenRecBackend> backend);
    void SetSettingsSource(std::function<RecordSettings()> source) { m_settings = std::move(source); }
    // What the button row must not lie under, on the screen (the program's floating bars);
    // read at every layout.
    void SetKeepClear(std::function<QRegion()> areas);

    bool IsRecording() const { return m_recording; }
    // The last result box, or null.
    QAboutDialog *MessageBox() const { return m_msgBox; }
    QPushButton *GetButton(Button b) const { return m_buttons[size_t(b)]; }
    const Layout &CurrentLayout() const { return m_layout; }

    // Records the rectangle from (left, top) to (right, bottom), both inclusive, into path.
    bool StartRecord(QString path, int top, int left, int bottom, int right);
    // Finishes the file and shows where it went; false (still recording) when it was not finished.
    bool StopRecord();
    // Finishes the file without a word.
    bool FinishRecording();
    void LayoutButtons();

signals:
    // A recording started from the frame's own button.
    void RecordStarted();
    // The frame was put away with its cancel button.
    void Cancelled();

public slots:
    void restoreSlot();
    void setOpacitySlot();
    void setWightColorSlot();
    void StartScreenRecord();
    void SetFullScreen();
    void CanceScreen();
    void SetOneArelScreen();
    void SetTwoArelScreen();
    void SetThreeArelScreen();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void MakeButtons();
    void SetPreset(QSize size);
    void ShowPresetDown(Button chosen);
    void ShowMessage(const QString &text);
    // Moves and resizes unless a side would become kMinSide or less.
    bool ApplyGeometry(const QRect &g);

    bool m_dragging = false;
    QPoint m_pressPoint;
    Layout m_layout;
    QString m_savePath;
    std::array<QPushButton *, ButtonCount> m_buttons{};
    QAboutDialog *m_msgBox = nullptr; // owned
    QColor m_frameColor{20, 200, 0};
    int m_opacityBase = 10;
    int m_handle = 0;
    bool m_recording = false;
    std::unique_ptr<ScreenRecBackend> m_backend;
    std::function<RecordSettings()> m_settings;
    std::function<QRegion()> m_keepClear;
    WindowShape *m_shape = nullptr; // child of the frame
};
