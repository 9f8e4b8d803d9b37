#pragma once
// The USB program's main window in a private program folder on a forced 1024 x 768 screen,
// over the device interface the test makes (`ov`), else over one without a camera.
#include "NoCameraLink.h"
#include "OvInterface.h"
#include "ProgramPaths.h"
#include "QMainWidget.h"
#include "Quorvel.h"
#include "ScopedHome.h"
#include "ScreenMetrics.h"
#include "UsbWindowStrategy.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

class MainWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        ProgramPaths::SetProgramFolderOverride(program.path());
        ProgramPaths::SetConfigFolderOverride(QDir(program.path()).filePath(QStringLiteral("config")));
        ForceScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740));
        // An account of its own: the window makes its pictures folder under the home folder.
        m_home.emplace(home());
    }
    void TearDown() override
    {
        window.reset();
        usbParts = nullptr;
        ov.reset();
        m_home.reset();
        UnforceScreenMetrics();
        ProgramPaths::SetProgramFolderOverride(QString());
        ProgramPaths::SetConfigFolderOverride(QString());
    }
    Quorvel &Make()
    {
        if (!ov)
            ov = std::make_unique<OvInterface>(std::make_unique<NoCameraLink>());
        auto strategy = std::make_unique<UsbWindowStrategy>(*ov);
        usbParts = strategy.get();
        window = std::make_unique<Quorvel>(*ov, &slot, std::move(strategy));
        window->picturePath = program.filePath(QStringLiteral("pictures"));
        return *window;
    }

    QString home() const { return program.filePath(QStringLiteral("home")); }

    QTemporaryDir program;
    // Outlives the window.
    std::unique_ptr<OvInterface> ov;
    std::atomic<Quorvel *> slot{nullptr};
    std::unique_ptr<Quorvel> window;
    UsbWindowStrategy *usbParts = nullptr; // the window's

private:
    std::optional<ScopedHome> m_home;
};
