#pragma once
// The annotation toolbar, for now: its selected tool, last clicked button and shape.
#include <QStringList>
#include <QWidget>

class QWinMarkToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit QWinMarkToolBar(QWidget *parent);

    int GetCurShapeID() const { return m_shape; }
    void SetCurShapeID(int id) { m_shape = id; }
    int GetCurBtnID() const { return m_curBtn; }
    void SetCurBtnID(int id) { m_curBtn = id; }
    int GetCurToolID() const { return m_curTool; }
    void SetCurToolID(int id) { m_curTool = id; }
    void OnBtState(int id);

    QStringList calls;

signals:
    void PostMarkVBtCmd(int nBtnID);

private:
    int m_shape = 201;
    int m_curBtn = 121;
    int m_curTool = 121;
};
