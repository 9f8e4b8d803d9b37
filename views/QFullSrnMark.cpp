#include "QFullSrnMark.h"

QFullSrnMark::QFullSrnMark(QWidget *)
    : QWidget(nullptr)
    , m_drawLayer(new QWidget(nullptr))
    , m_inputLayer(new QWidget(nullptr))
{
    m_drawLayer->setAttribute(Qt::WA_DontShowOnScreen);
    m_inputLayer->setAttribute(Qt::WA_DontShowOnScreen);
    // The layers are windows of their own; they go with this one.
    m_drawLayer->setParent(this, Qt::Window);
    m_inputLayer->setParent(this, Qt::Window);
}
