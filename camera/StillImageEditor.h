#pragma once

#include "CamImageHolder.h"
#include "ov.h"

#include <QImage>
#include <QRectF>
#include <QString>

// The viewer's still-image operations: one edit image, loaded from its file by the first
// operation (or handed over ready, loaded off the GUI thread with LoadStillImage) and changed in
// place by the next, and the cuts and joins of split mode.
// GUI thread only, but for LoadStillImage.
class StillImageEditor
{
public:
    // The edit image of the file at path as the first operation loads it; 0 held when the file
    // gives none. Any thread.
    static CamImageHolder LoadStillImage(const QString &path);

    StillImageEditor() = default;
    StillImageEditor(const StillImageEditor &) = delete;
    StillImageEditor &operator=(const StillImageEditor &) = delete;

    void ReleaseStillImage(const QString &unused = QString());
    // Puts a picture back as the edit image (undo, redo); a given path becomes its source path.
    void SetStillImage(const QImage &image, const QString &path = QString());
    bool HasStillImage() const;
    // The next operation on path works on the image it holds, without loading the file.
    bool HoldsStillImageOf(const QString &path) const;
    // The edit image of path, loaded ready (LoadStillImage).
    void TakeStillImage(CamImageHolder image, const QString &path);
    // Writes the edit image to newPath only; the viewer's current file is never written.
    // 0 saved, -1 without an edit image or when the save fails.
    int SaveStillImage(const QString &newPath, const QString &currentPath);

    void AutoCropStillImage(const QString &path, QImage *out);
    void EmbossStillImage(const QString &path, QImage *out);
    void ThreshStillImage(const QString &path, QImage *out);
    void FilterStillImage(const QString &path, QImage *out);
    void DelBackStillImage(const QString &path, QImage *out);
    void RotateLeftStillImage(const QString &path, QImage *out);
    void RotateRightStillImage(const QString &path, QImage *out);
    void SharpenStillImage(const QString &path, QImage *out);
    void SoftenStillImage(const QString &path, QImage *out);

    // Regions of a picture; rectangle coordinates are truncated to whole pixels.
    int CropImage(const QImage &image, QRectF rect, CamImage *out);
    // The save's result (0 saved; 0 too when path is empty and nothing is saved). path is a name
    // chosen as free (SaveNewCamImage); taken: the path the picture took.
    int SaveImageRegion(const QString &path, const QImage &image, QRectF rect, QString *taken = nullptr);
    // A new 3-channel image, top above bottom; the caller releases it. 0 on failure.
    CamImage JoinImagesVertical(CamImage top, CamImage bottom);
    // Cuts rect into rows x cols cells and stacks them in reading order; the
    // save's result, -1 for rows or cols below 1 (nothing saved). path is a name chosen as free;
    // taken: the path the picture took.
    int ComposeImageCells(const QString &path, const QImage &image, QRectF rect, int rows, int cols,
                          QString *taken = nullptr);

private:
    template <class Op>
    void EditStillImage(const QString &path, QImage *out, Op &&op);

    CamImageHolder m_stillImage;
    QString m_stillPath;
};
