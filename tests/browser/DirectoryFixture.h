#pragma once

#include "BrowserFixture.h"
#include "EventWait.h"
#include "QDirectoryWidget.h"
#include "QDirTreeWidget.h"
#include "QImageWidget.h"
#include "QInputDialog.h"
#include "QThumbItemWidget.h"

#include <QLibrary>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidgetItemIterator>

#include <deque>
#include <optional>
#include <functional>

// A page over a temporary work folder, with the thumbnail library of the test's choice.
class DirectoryFixture : public BrowserFixture
{
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(work()));
    }

    void TearDown() override
    {
        page.reset();
        QDirectoryWidget::SetLibraryPath(QString());
        BrowserFixture::TearDown();
    }

    QString work() const { return host->WorkFolder(); }
    QString at(const QString &rel) const { return work() + QLatin1Char('/') + rel; }

    // The page, with its folder tree read.
    void makePage(const QString &libraryPath)
    {
        makePageReadingTree(libraryPath);
        EXPECT_TRUE(waitForTree());
    }

    // The page as it is made: the folder tree is read off the window's thread and comes later.
    void makePageReadingTree(const QString &libraryPath)
    {
        QDirectoryWidget::SetLibraryPath(libraryPath);
        page = std::make_unique<QDirectoryWidget>(*host, editor, window.get());
        page->resize(1000, 700);
    }

    bool waitForTree(int ms = 10000)
    {
        return waitUntil([&] { return !page->isReadingTree(); }, ms);
    }

    QTreeWidgetItem *itemOf(const QString &whatsThis) const
    {
        for (QTreeWidgetItemIterator it(page->tree()); *it; ++it)
            if ((*it)->whatsThis(0) == whatsThis)
                return *it;
        return nullptr;
    }

    static bool waitUntil(const std::function<bool()> &done, int ms = 10000) { return waitFor(done, ms); }

    // Answers for the name dialog: a name to type and OK, or nullopt for Cancel.
    void answerNames(std::deque<std::optional<QString>> answers)
    {
        names = std::move(answers);
        page->tree()->setDialogRunner([this](lumaro::QInputDialog *d) {
            d->setResult(-1);
            while (!names.empty()) {
                const std::optional<QString> a = names.front();
                names.pop_front();
                if (!a) {
                    d->cancelButton()->click();
                } else {
                    d->lineEdit()->setText(*a);
                    d->okButton()->click();
                }
                if (d->result() != -1)
                    return d->result();
            }
            return 0;
        });
    }

    std::unique_ptr<QDirectoryWidget> page;
    std::deque<std::optional<QString>> names;
};
