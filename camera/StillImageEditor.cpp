/*
 * Edits one still image held in memory, and cuts and stacks regions of pictures passed in. Every
 * edit operation goes through EditStillImage, which loads the file only if the held image is not
 * already that path's, applies the operation in place and copies the result out for display. Edits
 * therefore add up until the image is replaced or released, and reach the disk only through
 * SaveStillImage. The cutting methods work on their own converted copy and leave the held image
 * alone.
 */
#include "StillImageEditor.h"

#include "CamImageConvert.h"
#include "LocalFileName.h"

namespace {

// The file system's bytes of the name, a name that is not valid UTF-8 too.
QByteArray local8(const QString &path)
{
    return LocalFileName::encode(path);
}

// Casts drop the fraction of each value separately: x 10.7, y 5.2, width 99.9, height 50 become
// 10, 5, 99, 50.
void toIntRect(const QRectF &r, int out[4])
{
    out[0] = int(r.x());
    out[1] = int(r.y());
    out[2] = int(r.width());
    out[3] = int(r.height());
}

} // namespace

void StillImageEditor::ReleaseStillImage(const QString &)
{
    m_stillImage.reset();
}

void StillImageEditor::SetStillImage(const QImage &image, const QString &path)
{
    m_stillImage.reset(QImageToCamImage(image));
    // Without a path the earlier source path stays, so the next operation on that file goes on
    // from the picture put back instead of loading the file again.
    if (!path.isEmpty())
        m_stillPath = path;
}

bool StillImageEditor::HasStillImage() const
{
    return bool(m_stillImage);
}

CamImageHolder StillImageEditor::LoadStillImage(const QString &path)
{
    return CamImageHolder(ovLoadImage(local8(path).constData(), 0));
}

bool StillImageEditor::HoldsStillImageOf(const QString &path) const
{
    return m_stillImage && path == m_stillPath;
}

void StillImageEditor::TakeStillImage(CamImageHolder image, const QString &path)
{
    m_stillImage = std::move(image);
    m_stillPath = path;
}

int StillImageEditor::SaveStillImage(const QString &newPath, const QString &currentPath)
{
    Q_UNUSED(currentPath)
    if (!m_stillImage)
        return -1;
    return ovSaveImage(m_stillImage.get(), local8(newPath).constData(), 0);
}

template <class Op>
void StillImageEditor::EditStillImage(const QString &path, QImage *out, Op &&op)
{
    // If loading fails, the path is noted but no image is held, so HoldsStillImageOf stays false
    // and the next operation tries the file again. In that case out is left untouched.
    if (!HoldsStillImageOf(path))
        TakeStillImage(LoadStillImage(path), path);
    if (!m_stillImage)
        return;
    op(m_stillImage.get());
    if (out)
        CamImageToQImage(m_stillImage.get(), *out);
}

void StillImageEditor::AutoCropStillImage(const QString &path, QImage *out)
{
    EditStillImage(path, out, [](CamImage img) { ovDeskewImage(img, 0, nullptr, nullptr); });
}

void StillImageEditor::EmbossStillImage(const QString &path, QImage *out)
{
    EditStillImage(path, out, [](CamImage img) { ovEmbossImage(img, nullptr); });
}

void StillImageEditor::ThreshStillImage(const QString &path, QImage *out)
{
    EditStillImage(path, out, [](CamImage img) {
        // The threshold works on the result of this conversion, so the order of the two calls
        // matters.
        ovCvtImageColor(img, 6, nullptr);
        ovAdaptiveThresholdImage(img, 0, nullptr);
    });
}

void StillImageEditor::FilterStillImage(const QString &path, QImage *out)
{
    EditStillImage(path, out, [](CamImage img) { ovSmoothImage(img, 0, nullptr); });
}

void StillImageEditor::DelBackStillImage(const QString &path, QImage *out)
{
    EditStillImage(path, out, [](CamImage img) { ovDelImageBkColor(img, nullptr); });
}

void StillImageEditor::RotateLeftStillImage(const QString &path, QImage *out)
{
    EditStillImage(path, out, [](CamImage img) { ovRotateImage(img, 90.0f, 1, nullptr, 0); });
}

void StillImageEditor::RotateRightStillImage(const QString &path, QImage *out)
{
    EditStillImage(path, out, [](CamImage img) { ovRotateImage(img, -90.0f, 1, nullptr, 0); });
}

void StillImageEditor::SharpenStillImage(const QString &path, QImage *out)
{
    EditStillImage(path, out, [](CamImage img) { ovSharpenImage(img, nullptr); });
}

void StillImageEditor::SoftenStillImage(const QString &path, QImage *out)
{
    EditStillImage(path, out, [](CamImage img) { ovSmoothImage(img, 0, nullptr); });
}

// The cut goes into a new image that the caller must release; the converted copy is freed on
// return. Gives -1 when the picture cannot be converted, otherwise the library's result.
int StillImageEditor::CropImage(const QImage &image, QRectF rect, CamImage *out)
{
    CamImageHolder converted(QImageToCamImage(image));
    if (!converted)
        return -1;
    int r[4];
    toIntRect(rect, r);
    return ovCropImage(converted.get(), r, out);
}

int StillImageEditor::SaveImageRegion(const QString &path, const QImage &image, QRectF rect, QString *taken)
{
    CamImage cropped = 0;
    if (CropImage(image, rect, &cropped) != 0)
        return -1;
    // Owns the cut from here on, so it is released whether or not it is saved.
    CamImageHolder held(cropped);
    if (path.isEmpty())
        return 0;
    return SaveNewCamImage(held.get(), path, 0, taken);
}

CamImage StillImageEditor::JoinImagesVertical(CamImage top, CamImage bottom)
{
    const int w1 = ovGetImageProperty(top, 1), h1 = ovGetImageProperty(top, 2);
    const int w2 = ovGetImageProperty(bottom, 1), h2 = ovGetImageProperty(bottom, 2);
    if (w1 <= 0 || h1 <= 0 || w2 <= 0 || h2 <= 0)
        return 0;
    // As wide as the wider picture and as high as both: 100x40 above 60x30 gives 100x70. The 40
    // columns right of the narrower picture keep what the new image was created with.
    const int size[2] = {qMax(w1, w2), h1 + h2};
    CamImageHolder joined(ovCreateImage(size, 3, nullptr, -1, 0));
    const int topRect[4] = {0, 0, w1, h1};
    // Target place of the lower picture, directly under the upper one; in the example above {0,
    // 40, 60, 30}, taken from {0, 0, 60, 30} of the source.
    const int bottomAt[4] = {0, h1, w2, h2};
    const int bottomRect[4] = {0, 0, w2, h2};
    if (!joined || ovBlendImage(joined.get(), topRect, top, topRect, 0, 0) != 0
        || ovBlendImage(joined.get(), bottomAt, bottom, bottomRect, 0, 0) != 0)
        return 0;
    return joined.release();
}

int StillImageEditor::ComposeImageCells(const QString &path, const QImage &image, QRectF rect, int rows, int cols,
                                        QString *taken)
{
    if (rows < 1 || cols < 1)
        return -1;
    // Converted once; each cell is cut from the same library image.
    CamImageHolder converted(QImageToCamImage(image));
    if (!converted)
        return -1;
    // Cell sizes stay fractional so that rounding does not add up over the columns; only the final
    // positions are truncated. A width of 100 in 3 columns gives cells 33 wide starting at 0, 33
    // and 66, so column 99 falls in no cell.
    const float cellW = float(rect.width()) / float(cols);
    const float cellH = float(rect.height()) / float(rows);
    auto cut = [&](int row, int col) {
        const int r[4] = {int(float(rect.left()) + float(col) * cellW), int(float(rect.top()) + float(row) * cellH),
                          int(cellW), int(cellH)};
        CamImage cell = 0;
        return ovCropImage(converted.get(), r, &cell) == 0 ? cell : CamImage(0);
    };
    // The first cell starts the stack, which is why the loop below skips it. Two rows by two
    // columns are stacked as (0,0), (0,1), (1,0), (1,1).
    CamImageHolder accumulated(cut(0, 0));
    if (!accumulated)
        return -1;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            if (i == 0 && j == 0)
                continue;
            CamImageHolder cell(cut(i, j));
            // One failing cell gives up the whole composition; as saving comes last, no partial
            // picture is written.
            if (!cell)
                return -1;
            CamImageHolder joined(JoinImagesVertical(accumulated.get(), cell.get()));
            if (!joined)
                return -1;
            // The join is a new image holding a copy of both parts, so the previous stack can be
            // released here.
            accumulated = std::move(joined);
        }
    }
    if (path.isEmpty())
        return 0;
    return SaveNewCamImage(accumulated.get(), path, 0, taken);
}
