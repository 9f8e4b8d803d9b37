#pragma once
// The Wi-Fi program's main window on a forced 1024 x 768 screen in a private program
// folder: the device interface over the Wi-Fi link and the scriptable camera library, a
// fake keyring, a recording resolution stepper and answered boxes. Make(false) builds the
// USB program's window for the variant column.
#include "BuildTraits.h"
#include "EventWait.h"
#include "FakeSecretBackend.h"
#include "FakeUiServices.h"
#include "KavixFake.h"
#include "NoCameraLink.h"
#include "OvInterface.h"
#include "ProgramPaths.h"
#include "QMainWidget.h"
#include "Quorvel.h"
#include "RecordingStepper.h"
#include "ScopedHome.h"
#include "ScreenMetrics.h"
#include "WifiDeviceLink.h"
#include "WifiWindowStrategy.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

using kavix_fake::KavixFake;

class WifiWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        KavixFake::reset();
        ProgramPaths::SetProgramFolderOverride(program.path());
        ProgramPaths::SetConfigFolderOverride(ConfigFolder());
        ForceScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
        // An account of its own: the window makes its pictures folder under the home folder.
        home.emplace(program.filePath(QStringLiteral("home")));
    }
    void TearDown() override
    {
        Close();
        home.reset();
        UnforceScreenMetrics();
        ProgramPaths::SetProgramFolderOverride(QString());
        ProgramPaths::SetConfigFolderOverride(QString());
        KavixFake::reset();
    }
    QString ConfigFolder() const { return QDir(program.path()).filePath(QStringLiteral("config")); }
    QString IniPath() const { return ProgramPaths::IniFilePath(); }

    // wifi false: the USB program's window, over a device interface without a camera.
    Quorvel &Make(bool wifi = true)
    {
        traits.emplace(wifi ? BuildTraits::wifi() : BuildTraits::usb());
        std::unique_ptr<WindowStrategy> strategy;
        if (wifi) {
            ov = std::make_unique<OvInterface>(std::make_unique<WifiDeviceLink>());
            auto made = std::make_unique<WifiWindowStrategy>(*ov, std::make_unique<FakeSecretBackend>(keyring), bound);
            wifiParts = made.get();
            strategy = std::move(made);
        } else {
            ov = std::make_unique<OvInterface>(std::make_unique<NoCameraLink>());
        }
        window = std::make_unique<Quorvel>(*ov, &slot, std::move(strategy));
        window->picturePath = program.filePath(QStringLiteral("pictures"));
        window->SetResolutionStepper(&stepper);
        return *window;
    }
    // Ends the program's parts in the program's order: window (saves the settings), link.
    void Close()
    {
        window.reset();
        wifiParts = nullptr;
        ov.reset();
        traits.reset();
    }

    QTemporaryDir program;
    std::optional<ScopedHome> home;
    FakeUiServices ui;
    std::shared_ptr<FakeKeyring> keyring = std::make_shared<FakeKeyring>();
    std::chrono::milliseconds bound{5000};
    RecordingStepper stepper;
    std::optional<BuildTraits::TestGuard> traits;
    std::unique_ptr<OvInterface> ov;
    std::atomic<Quorvel *> slot{nullptr};
    std::unique_ptr<Quorvel> window;
    WifiWindowStrategy *wifiParts = nullptr;
};
