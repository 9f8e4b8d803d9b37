/*
 * Shows one picture over the screen and lets the user magnify, edit, undo, save, step to
 * neighbouring files and cut or recombine a selected area. Decoding and conversion go through
 * m_loader and end in callbacks, so panel actions are queued by ask() and carried out by
 * runAsked() once what they need is loaded. A picture may first arrive reduced; readyFor() fetches
 * the whole one, and for edits the editor's own copy, before the action runs. m_path, m_picture
 * and the editor's still image must describe the same picture, which is why loading, undo and
 * stepping release or replace the editor's copy. Painting records where the picture was drawn, and
 * split mode uses that rectangle to turn a selection into picture coordinates.
 */
#include "QFullSrcnImageView.h"

#include "PictureDecoder.h"
#include "BrowserHost.h"
#include "BuildTraits.h"
#include "BrowserLog.h"
#include "CamImageConvert.h"
#include "CamImageHolder.h"
#include "FailureTexts.h"
#include "FileHelpers.h"
#include "GeometryHelpers.h"
#include "LangPackage.h"
#include "LocalFileName.h"
#include "QAutoCloseMsgBox.h"
#include "QFullSrnPanel.h"
#include "QLeftHand.h"
#include "QRightHand.h"
#include "QSplitPicWidget.h"
#include "RasterHelpers.h"
#include "SaveFileNames.h"
#include "ScreenMetrics.h"
#include "StillImageEditor.h"
#include "UiServices.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

namespace {
QString Text(const char *id) { return GetLangString(QString::fromLatin1(id)); }
} // namespace

// The editor and the host are kept as references, so both must outlive the viewer. The parent may
// be null.
QFullSrcnImageView::QFullSrcnImageView(QWidget *parent, StillImageEditor &editor, BrowserHost &host)
    : QWidget(parent)
    , m_editor(editor)
    , m_host(host)
{
    const ViewerTraits &traits = BuildTraits::current().viewer;
    setWindowFlags(traits.wholeScreen ? Qt::WindowFlags(Qt::FramelessWindowHint)
                                      : Qt::FramelessWindowHint | Qt::SubWindow);
    const QRect area = traits.wholeScreen ? GetScreenRect() : GetAvailableRect();
    resize(area.size());
    move(0, 0);
    m_viewBox = rect();

    m_leftHand = new QLeftHand(this);
    m_rightHand = new QRightHand(this);
    m_panel = new QFullSrnPanel(this);
    // A hand side of 0 makes layoutChildren() choose one from the width; setViewRect() relies on
    // that.
    layoutChildren(area.width(), area.height(), traits.startHandSide, traits.startPanel);
    m_leftHand->show();
    m_rightHand->show();
    m_panel->show();

    // Both float over the main window; without one they float over the viewer.
    QWidget *floatOver = parent ? parent : this;
    m_toast = new QAutoCloseMsgBox(traits.toastOnViewer ? this : floatOver, QString());
    m_toast->hide();
    // Without split mode the panel stays null, so code that uses it tests the pointer first.
    if (traits.splitMode) {
        m_splitPanel = new QSplitPicWidget(floatOver);
        m_splitPanel->hide();
        connect(m_splitPanel, &QSplitPicWidget::pastBtnClick, this, &QFullSrcnImageView::OnSplitWdBtnClick);
    }

    connect(m_panel, &QFullSrnPanel::sigSoften, this, &QFullSrcnImageView::doSoften);
    if (traits.splitMode) {
        connect(m_panel, &QFullSrnPanel::sigSplit, this, &QFullSrcnImageView::doSplit);
        connect(m_panel, &QFullSrnPanel::sigCompass, this, &QFullSrcnImageView::docompass);
    }
    connect(m_panel, &QFullSrnPanel::sigEmboss, this, &QFullSrcnImageView::doEmboss);
    connect(m_panel, &QFullSrnPanel::sigAutoCrop, this, &QFullSrcnImageView::doAutoCrop);
    connect(m_panel, &QFullSrnPanel::sigThresh, this, &QFullSrcnImageView::doThresh);
    connect(m_panel, &QFullSrnPanel::sigFilter, this, &QFullSrcnImageView::doFilter);
    connect(m_panel, &QFullSrnPanel::sigDelBack, this, &QFullSrcnImageView::doDelBack);
    connect(m_panel, &QFullSrnPanel::sigSharpen, this, &QFullSrcnImageView::doSharpen);
    connect(m_panel, &QFullSrnPanel::sigRotateLeft, this, &QFullSrcnImageView::doRotateLeft);
    connect(m_panel, &QFullSrnPanel::sigRotateRight, this, &QFullSrcnImageView::doRotateRight);
    connect(m_panel, &QFullSrnPanel::sigSave, this, &QFullSrcnImageView::doSave);
    connect(m_panel, &QFullSrnPanel::sigUndo, this, &QFullSrcnImageView::doUndo);
    connect(m_panel, &QFullSrnPanel::sigRedo, this, &QFullSrcnImageView::doRedo);
}

QFullSrcnImageView::~QFullSrcnImageView()
{
    // The message box and the split panel may have been made over the parent instead of the
    // viewer, so they are deleted here by hand and not left to the viewer's own children.
    clearHistory();
    delete m_toast.data();
    delete m_splitPanel.data();
}

void QFullSrcnImageView::layoutChildren(int w, int h, int handSide, QSize panel)
{
    // Without a given side the hands are squares of a tenth of the width: 192 pixels for a width
    // of 1920.
    const int s = handSide > 0 ? handSide : w / 10;
    m_leftHand->resize(s, s);
    m_leftHand->move(0, h / 2 - s / 2);
    m_rightHand->resize(s, s);
    m_panel->resize(panel);
    m_panel->move((w - panel.width()) / 2, h - panel.height());
    placeRightHand();
}

void QFullSrcnImageView::placeRightHand()
{
    // At the right edge, unless the annotation toolbar, which stays above the viewer, lies
    // there: then just left of it, so the next picture is a press away with the toolbar open.
    QRect hand(QPoint(width() - m_rightHand->width(), height() / 2 - m_rightHand->height() / 2), m_rightHand->size());
    const QRect palette = m_host.PaletteArea();
    if (!palette.isEmpty()) {
        // The palette's area is in screen coordinates and the hand's in the viewer's, so the
        // palette is mapped before the two are compared.
        const QRect over(mapFromGlobal(palette.topLeft()), palette.size());
        if (hand.intersects(over))
            hand.moveRight(over.left() - 1);
    }
    m_rightHand->move(hand.topLeft());
}

void QFullSrcnImageView::setImage(const QString &path)
{
    // Paths are compared cleaned, so the same file spelled differently, such as a//b.png and
    // a/b.png, keeps its history, its editor copy and its queued actions. Another file must lose
    // all three, or an undo or a waiting edit would land on the wrong picture.
    if (QDir::cleanPath(path) != QDir::cleanPath(m_path)) {
        clearHistory();
        m_editor.ReleaseStillImage();
        forgetAsked();
    }
    loadPicture(path);
}

void QFullSrcnImageView::loadPicture(const QString &path)
{
    // The path changes before the decoding ends: from here on m_path names the picture being
    // loaded, while m_picture stays null until pictureArrived().
    m_path = path;
    m_viewBox = rect();
    m_panX = 0;
    m_panY = 0;
    // Nothing of the previous picture is shown or edited under the new path.
    m_picture = QImage();
    m_reduced = false;
    PictureDecoder::Options options;
    // A picture larger than twice the viewer is decoded at that scale where its format allows:
    // the magnifier then shows it twice enlarged, and it is decoded in a fraction of the whole
    // picture's time. An edit or a split asks for the whole.
    options.target = size() * 2;
    m_waitCursor.Begin();
    // The callback carries its own copy of the path, so a message names the file that was asked
    // for even if m_path has moved on.
    m_loader.load(path, options, [this, path](PictureDecoder::Result decoded) {
        pictureArrived(path, std::move(decoded));
    });
    update();
}

void QFullSrcnImageView::pictureArrived(const QString &path, PictureDecoder::Result decoded)
{
    if (decoded.ok()) {
        // A file of 6000 x 4000 that arrives as 3000 x 2000 counts as reduced, and an edit, cut or
        // recombination then loads it again whole.
        m_reduced = decoded.image.size() != decoded.fullSize;
        m_picture = std::move(decoded.image);
        m_loaded = true;
        update();
        // Carries out what the user asked for while the picture was still loading. It also ends
        // the wait cursor, unless one of those actions starts another load.
        runAsked();
    } else {
        qCWarning(lcBrowser, "viewer: cannot load %s: %s", qPrintable(path), qPrintable(decoded.why));
        m_waitCursor.End();
        showUnreadable(PictureRefusedText(path, decoded));
    }
}

// Started by readyFor() while the action that needs the whole picture is still at the front of the
// queue; runAsked() takes it up again at the end. On failure the reduced picture stays on view and
// the queued actions are dropped, unlike a first load that fails.
void QFullSrcnImageView::loadWholePicture()
{
    const QString path = m_path;
    m_waitCursor.Begin();
    // No target: the picture as large as the file gives it.
    m_loader.load(path, PictureDecoder::Options(), [this, path](PictureDecoder::Result decoded) {
        if (!decoded.ok()) {
            dropAskedUnreadable(QStringLiteral("%1 whole: %2").arg(path, decoded.why), PictureRefusedText(path, decoded));
            return;
        }
        m_picture = std::move(decoded.image);
        m_reduced = false;
        update();
        runAsked();
    });
}

void QFullSrcnImageView::loadEditorImage()
{
    const QString path = m_path;
    // The picture shown, whole: what is edited is what the viewer shows, at eight bits a channel,
    // and the file is not decoded a second time beside it.
    const QImage shown = m_picture;
    // Written by the picture thread before its work counts as ended, read after.
    auto image = std::make_shared<CamImageHolder>();
    m_waitCursor.Begin();
    m_loader.run([shown, image](std::stop_token) { image->reset(QImageToCamImage(shown)); },
                 [this, path, shown, image] {
                     // An empty holder means the conversion found no memory. A refusal is made up
                     // by hand so that the user gets the same kind of text as for a picture that
                     // could not be decoded.
                     if (!*image) {
                         PictureDecoder::Result refused;
                         refused.outcome = PictureDecoder::Outcome::Refused;
                         refused.fullSize = shown.size();
                         dropAskedUnreadable(QStringLiteral("%1 for editing: no memory").arg(path),
                                             PictureRefusedText(path, refused));
                         return;
                     }
                     // The editor takes the converted picture over together with its path.
                     // runAsked() then asks readyFor() again, which compares that path with m_path
                     // before the edit goes ahead.
                     m_editor.TakeStillImage(std::move(*image), path);
                     runAsked();
                 });
}

// The shared end of a failed second load. The cursor and the queue are settled before the message
// appears, so no action is left waiting for a picture that will not come.
void QFullSrcnImageView::dropAskedUnreadable(const QString &why, const QString &text)
{
    qCWarning(lcBrowser, "viewer: cannot load %s", qPrintable(why));
    m_waitCursor.End();
    forgetAsked();
    warnText(text);
}

void QFullSrcnImageView::forgetAsked()
{
    // doSplit() has already left split mode when a cut is queued, but the selection and the counts
    // are still set. Dropping the cut without this reset would leave them behind.
    for (const Action &action : m_pending)
        if (action.kind == Action::Cut) // the selection waited for its cut
            resetSplit();
    m_pending.clear();
}

// With nothing loading and nothing left to fetch, the action runs before this call returns;
// otherwise it waits its turn behind those asked earlier.
void QFullSrcnImageView::ask(Action action)
{
    m_pending.push_back(action);
    runAsked();
}

void QFullSrcnImageView::runAsked()
{
    while (!m_pending.empty() && !isLoading()) {
        // Copied, because the queue's entry is removed before the action is performed.
        const Action action = m_pending.front();
        const bool onPicture = action.kind == Action::Edit || action.kind == Action::Cut
                               || action.kind == Action::Recombine;
        // Nothing shown (the file did not load, and the user was told): nothing to make it on.
        if (onPicture && m_picture.isNull()) {
            m_pending.pop_front();
            if (action.kind == Action::Cut)
                resetSplit();
            continue;
        }
        // The action stays at the front: readyFor() has started a load whose callback comes back
        // here. Later actions wait behind it, so an undo asked after an edit cannot overtake it.
        if (!readyFor(action))
            break;
        // Removed before it runs, so a call that reaches runAsked() again while perform() is still
        // busy cannot carry out the same action twice.
        m_pending.pop_front();
        perform(action);
    }
    // A recombination starts loading its result, and then the cursor must go on waiting.
    if (!isLoading())
        m_waitCursor.End();
}

// Returns true if the action can run now; otherwise starts one load and returns false. An edit on
// a reduced picture may pass here three times: first the whole picture is loaded, then the
// editor's copy is made, then the edit runs. Undo, redo and save need neither.
bool QFullSrcnImageView::readyFor(const Action &action)
{
    // Edits, cuts and recombinations work on the whole picture, never on a reduced one.
    if (action.kind == Action::Edit || action.kind == Action::Cut || action.kind == Action::Recombine) {
        if (m_reduced) {
            loadWholePicture();
            return false;
        }
    }
    // Cuts and recombinations hand m_picture itself to the editor, so they do not need the editor
    // to hold a copy.
    if (action.kind == Action::Edit && !m_editor.HoldsStillImageOf(m_path)) {
        loadEditorImage();
        return false;
    }
    return true;
}

void QFullSrcnImageView::perform(const Action &action)
{
    switch (action.kind) {
    case Action::Edit: edit(action.op); break;
    case Action::Undo: undo(); break;
    case Action::Redo: redo(); break;
    case Action::Save: save(); break;
    case Action::Cut: cutSelection(); break;
    case Action::Recombine: recombineSelection(); break;
    }
}

// m_path keeps the name of the unreadable file, so the previous and next buttons can still step on
// from it.
void QFullSrcnImageView::showUnreadable(const QString &text)
{
    // Nothing of the previous picture stays to be shown, edited, undone to or saved under
    // the new name.
    m_picture = QImage();
    m_reduced = false;
    clearHistory();
    m_editor.ReleaseStillImage();
    forgetAsked();
    warnText(text);
}

void QFullSrcnImageView::setViewRect(QRect r)
{
    // Just the size of the rectangle is used; the viewer's position is left alone.
    resize(r.size());
    m_viewBox = rect();
    layoutChildren(r.width(), r.height(), 0, QSize(415, 120));
    update();
    for (QWidget *w : {static_cast<QWidget *>(m_splitPanel.data()), static_cast<QWidget *>(m_toast.data())})
        if (w)
            w->move((r.width() - w->width()) / 2, (r.height() - w->height()) / 2);
}

// ---- painting and the magnifier

void QFullSrcnImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(200, 200, 200, 255));
    // The magnifier's box is wider than the viewer, so a narrower one dates from before a resize
    // and is replaced.
    if (m_viewBox.width() < rect().width())
        m_viewBox = rect();
    int l = 0, t = 0, r = 0, b = 0;
    FitRectKeepAspect(m_viewBox.left(), m_viewBox.top(), m_viewBox.left() + m_viewBox.width(),
                      m_viewBox.top() + m_viewBox.height(), m_picture.width(), m_picture.height(), &l, &t, &r, &b);
    l -= m_panX;
    r -= m_panX;
    t -= m_panY;
    b -= m_panY;
    // Kept for the mouse and for split mode: moveSelection() holds the selection inside this
    // rectangle, and cuts map the selection through it to picture pixels.
    m_drawnRect = QRect(l, t, r - l, b - t);
    if (!m_picture.isNull() && !m_drawnRect.isEmpty())
        p.drawImage(m_drawnRect, m_picture);

    // A selection dragged to the left has a width of 0 or less and is not drawn.
    if (m_splitMode && m_selection.width() >= 1) {
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_selection);
        if (m_rows > 0 && m_columns > 0) {
            // A selection 300 wide with 3 columns gets lines at 0, 100 and 200 from its left edge;
            // the first coincides with the frame.
            const double cw = double(m_selection.width()) / m_columns;
            const double rh = double(m_selection.height()) / m_rows;
            for (int i = 0; i < m_columns; ++i)
                p.drawLine(QPointF(m_selection.left() + i * cw, m_selection.top()),
                           QPointF(m_selection.left() + i * cw, m_selection.bottom()));
            for (int j = 0; j < m_rows; ++j)
                p.drawLine(QPointF(m_selection.left(), m_selection.top() + j * rh),
                           QPointF(m_selection.right(), m_selection.top() + j * rh));
        }
    }
}

// Pans so that the point under the pointer stays under it. With a width of 1000 and a
// magnification of 1, the press widens the box by 500 on both sides, doubling the picture about
// the centre. A point at x 800 would move to 500 + 300 * 2 = 1100, and the pan of (800 - 500) * 1
// = 300 brings it back to 800.
void QFullSrcnImageView::magnifyAt(QPoint pos)
{
    m_panX = int((pos.x() - width() / 2) * m_magnification);
    m_panY = int((pos.y() - height() / 2) * m_magnification);
}

void QFullSrcnImageView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_pressPoint = pos;
    m_pressed = true;
    // In split mode a press just marks where a new selection starts or where a drag of the fixed
    // one begins.
    if (m_splitMode)
        return;
    // Starts again from the plain rectangle, so repeated presses do not add up their enlargement.
    m_viewBox = rect();
    const int dx = int(width() * m_magnification / 2);
    const int dy = int(height() * m_magnification / 2);
    m_viewBox.adjust(-dx, -dy, dx, dy);
    magnifyAt(pos);
    update();
}

void QFullSrcnImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPoint pos = event->position().toPoint();
    if (!m_splitMode) {
        magnifyAt(pos);
        update();
        return;
    }
    if (!m_selectionFixed) {
        m_endPoint = pos;
        m_selection = QRect(m_pressPoint, m_endPoint);
        repaint();
    } else if (m_selection.contains(pos)) {
        moveSelection(pos);
    }
}

// Moves the selection by the pointer's way since the last call and keeps it on the drawn picture.
// The right and bottom limits are applied last, so they win when the selection is larger than the
// picture.
void QFullSrcnImageView::moveSelection(QPoint pos)
{
    const QPoint d = pos - m_pressPoint;
    int left = m_selection.left() + d.x();
    int top = m_selection.top() + d.y();
    left = qMax(left, m_drawnRect.left());
    top = qMax(top, m_drawnRect.top());
    left = qMin(left, m_drawnRect.right() - m_selection.width());
    top = qMin(top, m_drawnRect.bottom() - m_selection.height());
    m_selection.moveTo(left, top);
    // The next move is measured from here; without this the whole way since the press would be
    // added again at each move.
    m_pressPoint = pos;
    repaint();
}

void QFullSrcnImageView::mouseReleaseEvent(QMouseEvent *event)
{
    // The double-click handler records no press, so the release that ends a double-click is
    // ignored here.
    if (!m_pressed)
        return;
    m_pressed = false;
    const QPoint pos = event->position().toPoint();
    if (!m_splitMode) {
        m_viewBox = rect();
        m_panX = 0;
        m_panY = 0;
        update();
        return;
    }
    if (!m_selectionFixed) {
        m_endPoint = pos;
        // QRect counts both corner pixels: a press at x 100 and a release at x 101 give a width of
        // 2, the least accepted. A plain click gives 1 and leaves the selection open, so the next
        // press starts a new one.
        m_selection = QRect(m_pressPoint, m_endPoint);
        if (m_selection.width() < 2 || m_selection.height() < 2)
            return;
        m_selectionFixed = true;
        repaint();
    } else if (m_selection.contains(pos)) {
        moveSelection(pos);
    } else {
        // Letting go outside a fixed selection leaves split mode and forgets the counts as well as
        // the selection.
        resetSplit();
        repaint();
    }
}

void QFullSrcnImageView::mouseDoubleClickEvent(QMouseEvent *)
{
    hide();
    if (BuildTraits::current().viewer.splitMode)
        resetSplit();
}

void QFullSrcnImageView::showEvent(QShowEvent *)
{
    m_leftHand->show();
    m_rightHand->show();
    m_panel->show();
    // The toolbar may have been placed anew since the viewer was laid out.
    placeRightHand();
    // A wait that began while the viewer was hidden shows under the pointer now.
    if (m_waitCursor.Waiting())
        m_waitCursor.Refresh();
    // The next edit takes the picture shown afresh.
    m_editor.ReleaseStillImage();
    // The navigation bar and its annotation toolbar stay over the viewer.
    m_host.KeepToolbarsOnTop();
}

void QFullSrcnImageView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Sent however the viewer comes to be hidden, not just after a double-click.
    emit Hidden();
}

// ---- previous and next picture

QString QFullSrcnImageView::neighbourPath(int direction)
{
    const QString current = QDir::cleanPath(m_path);
    // Keeps the trailing slash, so folder + name can be compared directly with the cleaned current
    // path.
    const QString folder = current.left(current.lastIndexOf(QLatin1Char('/')) + 1);
    QStringList names;
    // Pictures whose names are not valid UTF-8 among them, which Qt's listing leaves out.
    const QStringList all = LocalFileName::entries(folder, LocalFileName::Kinds::Files, Qt::CaseInsensitive, false);
    for (const QString &n : all)
        if (IsImageFileName(n))
            names << n;
    const int n = int(names.size());
    // With fewer than two pictures there is nowhere to step to, and no message is shown.
    if (n < 2)
        return QString();
    QString result;
    if (direction < 0) {
        // Looks for the name whose successor is the current picture: among a, b, c with c shown, j
        // = 1 matches and gives b. There is no wrapping round. The first picture, or one no longer
        // listed in the folder, finds nothing and brings up the message.
        for (int j = 0; j <= n - 2 && result.isEmpty(); ++j)
            if (folder + names[j + 1] == current)
                result = folder + names[j];
        if (result.isEmpty())
            showToast("STRING_FistPicture");
    } else {
        for (int k = n - 1; k >= 1 && result.isEmpty(); --k)
            if (folder + names[k - 1] == current)
                result = folder + names[k];
        if (result.isEmpty())
            showToast("STRING_IsLastPicture");
    }
    if (!result.isEmpty() && IsImageFileName(result))
        m_editor.ReleaseStillImage();
    return result;
}

// More than a question: when a neighbour is found, the editor's still image is released, so the
// caller is expected to go on and show the returned path.
QString QFullSrcnImageView::prevImagePath() { return neighbourPath(-1); }
QString QFullSrcnImageView::nextImagePath() { return neighbourPath(1); }

void QFullSrcnImageView::prevImage()
{
    // At the end of the folder the path is empty, and the picture shown keeps its history.
    const QString p = prevImagePath();
    if (p.isEmpty())
        return;
    clearHistory();
    setImage(p);
    update();
}

void QFullSrcnImageView::nextImage()
{
    const QString p = nextImagePath();
    if (p.isEmpty())
        return;
    clearHistory();
    setImage(p);
    update();
}

void QFullSrcnImageView::showToast(const QString &textId)
{
    if (!m_toast)
        return;
    m_toast->setText(GetLangString(textId));
    m_toast->show();
}

void QFullSrcnImageView::warn(const QString &textId, QWidget *parent)
{
    warnText(GetLangString(textId), parent);
}

void QFullSrcnImageView::warnText(const QString &text, QWidget *parent)
{
    UiServices::instance().warning(parent ? parent : this, Text("STRING_TITLE"), text, QMessageBox::Ok);
}

void QFullSrcnImageView::warnNotSaved(const QString &path, SaveRefusal why)
{
    // A refusal with a cause says it; any other failure keeps the viewer's own words.
    if (why == SaveRefusal::CannotWrite || path.isEmpty())
        return warn(QStringLiteral("STRING_SaveImageFailed"), this);
    UiServices::instance().warning(this, Text("STRING_TITLE"), SnapshotCannotSaveText(QFileInfo(path).absolutePath(), why),
                                   QMessageBox::Ok);
}

// ---- edits and history

void QFullSrcnImageView::edit(EditOp op)
{
    // The picture must be stored first, because the editor writes its result into m_picture.
    pushHistory();
    (m_editor.*op)(m_path, &m_picture);
    update();
}

// This slot and the edit slots after it differ just in the editor method they queue; edit() calls
// that method through the member pointer once the picture is ready.
void QFullSrcnImageView::doAutoCrop() { ask({Action::Edit, &StillImageEditor::AutoCropStillImage}); }
void QFullSrcnImageView::doEmboss() { ask({Action::Edit, &StillImageEditor::EmbossStillImage}); }
void QFullSrcnImageView::doThresh() { ask({Action::Edit, &StillImageEditor::ThreshStillImage}); }
void QFullSrcnImageView::doFilter() { ask({Action::Edit, &StillImageEditor::FilterStillImage}); }
void QFullSrcnImageView::doDelBack() { ask({Action::Edit, &StillImageEditor::DelBackStillImage}); }
void QFullSrcnImageView::doRotateLeft() { ask({Action::Edit, &StillImageEditor::RotateLeftStillImage}); }
void QFullSrcnImageView::doRotateRight() { ask({Action::Edit, &StillImageEditor::RotateRightStillImage}); }
void QFullSrcnImageView::doSharpen() { ask({Action::Edit, &StillImageEditor::SharpenStillImage}); }
void QFullSrcnImageView::doSoften() { ask({Action::Edit, &StillImageEditor::SoftenStillImage}); }

// Slots below m_cursor hold the pictures to undo to, oldest first; slots from m_cursor on hold
// those to redo. A new entry therefore empties the redo side. The copy stored shares its pixels
// with m_picture until one of them changes.
void QFullSrcnImageView::pushHistory()
{
    if (m_cursor >= kHistorySize) {
        // With all slots filled the oldest is given up. If there were three slots holding A, B, C,
        // they would become B, C, empty with the cursor at 2, and the new picture would go into
        // the last one.
        for (int i = 0; i + 1 < kHistorySize; ++i)
            m_history[i] = std::move(m_history[i + 1]);
        m_history[kHistorySize - 1].reset();
        m_cursor = kHistorySize - 1;
    }
    for (int i = m_cursor; i < kHistorySize; ++i)
        m_history[i].reset();
    if (m_picture.isNull())
        return;
    m_history[m_cursor] = std::make_unique<QImage>(m_picture);
    ++m_cursor;
}

void QFullSrcnImageView::clearHistory()
{
    for (auto &slot : m_history)
        slot.reset();
    m_cursor = 0;
}

void QFullSrcnImageView::doUndo() { ask({Action::Undo}); }
void QFullSrcnImageView::doRedo() { ask({Action::Redo}); }
void QFullSrcnImageView::doSave() { ask({Action::Save}); }

void QFullSrcnImageView::undo()
{
    if (m_cursor <= 0)
        return;
    --m_cursor;
    // The swap leaves the picture just undone in the slot, where redo() finds it. After an edit
    // from A to B, slot 0 holds A and the cursor is 1; an undo shows A, puts B into slot 0 and
    // sets the cursor to 0.
    std::swap(m_picture, *m_history[m_cursor]);
    // The restored picture belongs to the path shown now (after a recombination, the
    // new file), so the next edit works on it and not on a file from disk.
    m_editor.SetStillImage(m_picture, m_path);
    update();
}

void QFullSrcnImageView::redo()
{
    // The range is tested first because the cursor equals kHistorySize when the history is full,
    // which is no valid slot.
    if (m_cursor > kHistorySize - 1 || !m_history[m_cursor])
        return;
    // Mirrors undo(): the picture being left goes back into the slot, so it can be undone to
    // again.
    std::swap(m_picture, *m_history[m_cursor]);
    ++m_cursor;
    m_editor.SetStillImage(m_picture, m_path);
    update();
}

void QFullSrcnImageView::save()
{
    // Without a still image in the editor there is no edited picture to write, and the user is
    // told so.
    if (!m_editor.HasStillImage()) {
        m_host.ResetMarkTool();
        warn(QStringLiteral("STRING_ImageNoNeedSave"), this);
        return;
    }
    const QString name =
        SaveFileNames::Ask(this, Text("STRING_SAVE_AS"), m_host.WorkFolder(), tr("(*.png);;(*.bmp);;(*.jpg)"));
    // An empty name ends the save without a message.
    if (name.isEmpty())
        return;
    if (m_editor.SaveStillImage(name, m_path) != 0) {
        qCWarning(lcBrowser, "viewer: cannot save %s", qPrintable(name));
        warn(QStringLiteral("STRING_SaveImageFailed"), this);
    }
}

// ---- split mode

bool QFullSrcnImageView::countsAccepted() const
{
    // Also guards the divisions in cutSelection() and recombineSelection() against a count of 0.
    return m_rows >= 1 && m_columns >= 1 && m_rows <= kMaxSplit && m_columns <= kMaxSplit;
}

// Setting the counts to 0 makes countsAccepted() fail, so nothing can be cut until new ones are
// confirmed in the split panel.
void QFullSrcnImageView::resetSplit()
{
    m_splitMode = false;
    m_selectionFixed = false;
    m_rows = 0;
    m_columns = 0;
    if (m_splitPanel)
        m_splitPanel->ClearBoxes();
    m_selection = QRect(0, 0, 0, 0);
}

void QFullSrcnImageView::OnSplitWdBtnClick(int uID)
{
    if (!m_splitPanel)
        return;
    if (uID == QSplitPicWidget::kCloseId) {
        if (m_splitPanel->isVisible()) {
            m_splitPanel->hide();
            resetSplit();
        }
        return;
    }
    if (uID != QSplitPicWidget::kOkId)
        return;
    const QString colText = m_splitPanel->columnsText();
    const QString rowText = m_splitPanel->rowsText();
    // Text that is not a number converts to 0 and is refused below as incomplete.
    const int columns = colText.toInt(nullptr, 10);
    const int rows = rowText.toInt(nullptr, 10);
    // A count of 0 would cut nothing: refused like a missing one.
    if (colText.isEmpty() || rowText.isEmpty() || columns < 1 || rows < 1) {
        UiServices::instance().information(m_splitPanel, Text("STRING_TITLE"), Text("STRING_InputIncomplete"),
                                           QMessageBox::Ok);
        return;
    }
    m_columns = columns;
    m_rows = rows;
    if (m_columns > kMaxSplit) {
        UiServices::instance().information(m_splitPanel, Text("STRING_TITLE"), Text("STRING_ColumnLess5"),
                                           QMessageBox::Ok);
        // Clears the rows too, so when both counts are too large the row test below stays quiet
        // and one message is shown, not two.
        resetSplit();
    }
    if (m_rows > kMaxSplit) {
        UiServices::instance().information(m_splitPanel, Text("STRING_TITLE"), Text("STRING_LineLess5"),
                                           QMessageBox::Ok);
        resetSplit();
    }
    if (m_splitPanel->isVisible())
        m_splitPanel->hide();
    update();
}

void QFullSrcnImageView::doSplit()
{
    if (!BuildTraits::current().viewer.splitMode)
        return;
    // The first press opens the panel and starts split mode. A later press, once an area is
    // selected and the counts are confirmed, asks for the cut; before that it does nothing.
    if (!m_splitMode && !(m_splitPanel && m_splitPanel->isVisible())) {
        if (m_splitPanel)
            m_splitPanel->show();
        m_splitMode = true;
        return;
    }
    if (m_selection.width() < 1 || m_selection.height() < 1 || !countsAccepted())
        return;
    // Split mode ends now, but the selection and the counts stay for cutSelection(), which may
    // have to wait for the whole picture.
    m_splitMode = false;
    update();
    ask({Action::Cut});
}

void QFullSrcnImageView::cutSelection()
{
    // Tested again, because the selection may have been reset while the cut waited in the queue.
    if (m_selection.width() < 1 || m_selection.height() < 1 || !countsAccepted())
        return;
    // The selection is mapped through the drawn rectangle, whatever the picture's scale.
    const QRectF area = MapRectToImage(m_drawnRect, m_picture, QRectF(m_selection));
    const QRectF bounds(0, 0, m_picture.width(), m_picture.height());
    // Fractions are kept: an area 1000 wide in 3 columns gives tiles of 333.33, so no remainder is
    // lost at the right edge.
    const double cw = area.width() / m_columns;
    const double rh = area.height() / m_rows;
    bool allWritten = true;
    QString failedAt;
    SaveRefusal why = SaveRefusal::CannotWrite;
    int written = 0;
    for (int i = 0; i < m_rows; ++i) {
        for (int j = 0; j < m_columns; ++j) {
            // Parts of a tile beyond the picture are cut off; a tile wholly outside has
            // nothing to save and is no failure.
            const QRectF tile = QRectF(area.left() + j * cw, area.top() + i * rh, cw, rh).intersected(bounds);
            if (tile.width() < 1 || tile.height() < 1)
                continue;
            // A name is asked for after the size test, so skipped tiles use none. Tiles are named
            // row by row, from left to right.
            const QString name = m_host.NewSaveFileName();
            if (const int r = m_editor.SaveImageRegion(name, m_picture, tile); r != 0) {
                qCWarning(lcBrowser, "viewer: tile %s not written (%s)", qPrintable(name), SaveResultText(r));
                // The remaining tiles are still tried after a failure; the message gives the cause
                // of the first one.
                if (allWritten) {
                    failedAt = name;
                    why = SaveRefusalOf(r);
                }
                allWritten = false;
            } else {
                ++written;
            }
        }
    }
    if (!allWritten)
        warnNotSaved(failedAt, why);
    else if (written == 0) // the selection lay wholly beside the picture
        warn(QStringLiteral("STRING_ImageNoNeedSave"), this);
    else
        showToast(QStringLiteral("STRING_SegmentFinshed"));
    resetSplit();
    repaint();
}

void QFullSrcnImageView::docompass()
{
    if (!BuildTraits::current().viewer.splitMode)
        return;
    if (m_selection.width() < 1 || m_selection.height() < 1 || !countsAccepted())
        return;
    // Unlike doSplit(), split mode stays on, so after a failure the selection is still there for
    // another try.
    ask({Action::Recombine});
}

void QFullSrcnImageView::recombineSelection()
{
    if (m_selection.width() < 1 || m_selection.height() < 1 || !countsAccepted())
        return;
    const QRectF area = MapRectToImage(m_drawnRect, m_picture, QRectF(m_selection))
                            .intersected(QRectF(0, 0, m_picture.width(), m_picture.height()));
    // Each cell must cover at least one pixel: an area 3 wide in 5 columns gives 0.6 and is
    // refused before a file name is asked for. The empty name then leads warnNotSaved() to its
    // general message.
    const bool cellsFit = area.width() / m_columns >= 1 && area.height() / m_rows >= 1;
    const QString asked = cellsFit ? m_host.NewSaveFileName() : QString();
    QString name;
    const int r = cellsFit ? m_editor.ComposeImageCells(asked, m_picture, area, m_rows, m_columns, &name) : -1;
    if (r != 0) {
        // Picture, path and history stay as they were.
        qCWarning(lcBrowser, "viewer: recombined picture %s not written (%s)", qPrintable(asked), SaveResultText(r));
        warnNotSaved(asked, SaveRefusalOf(r));
        return;
    }
    // Stored before loadPicture() empties m_picture, so that undo has the earlier picture.
    pushHistory();
    resetSplit();
    // The history stays: an undo brings back the picture before the recombination.
    m_editor.ReleaseStillImage();
    // setImage() would see a new path and clear the history and the queue, so the load is started
    // directly. The path comes from ComposeImageCells() through name.
    loadPicture(name);
    repaint();
}
