#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "app/CaptionProgressBar.h"
#include "app/MainWindow.h"
#include "settings/SettingsStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace dw::test {

// A main window over a temporary program folder and a temporary settings file, with scripted
// dialogs. Put what the test needs into the folder and the store, then call load().
class MainWindowFixture : public ::testing::Test {
  protected:
    QString read(const char* key, const QString& fallback = QStringLiteral("<absent>")) const {
        return store.readSetting(QLatin1String(key), fallback);
    }
    void write(const char* key, const QString& value) const {
        store.writeSetting(QLatin1String(key), value);
    }

    bool load() {
        window = std::make_unique<MainWindow>(MainWindowServices{
            store,
            dialogs,
            program.path(),
            [this] { return desktop; },
            [this] { return installed; },
            [this] { ++endProgramCalls; },
            [this](const QString& file) { opened << file; },
            [this](const QString& text) { notices << text; },
        });
        return window->startUp();
    }

    template <typename T>
    T* control(const char* name) const {
        T* widget = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QComboBox* saveModeBox() const { return control<QComboBox>("Combo1"); }
    QSlider* qualitySlider() const { return control<QSlider>("Slider1"); }
    QLineEdit* folderEdit() const { return control<QLineEdit>("Text3"); }
    QRadioButton* toFolderOption() const { return control<QRadioButton>("Option1"); }
    QRadioButton* besideSourceOption() const { return control<QRadioButton>("Option2"); }
    QGroupBox* frame(const char* name) const { return control<QGroupBox>(name); }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    CaptionProgressBar* progressBar() const { return control<CaptionProgressBar>("ProgressBar1"); }

    TempFolder program;
    TempFolder config;
    SettingsStore store{config.file(QStringLiteral("settings.ini"))};
    ScriptedDialogs dialogs;
    QString desktop = QStringLiteral("/home/tester/Desktop/");
    bool installed = true;
    int endProgramCalls = 0;
    QStringList opened;   // pictures opened in the desktop's viewer
    QStringList notices;  // told to the desktop at the end of a run
    std::unique_ptr<MainWindow> window;
};

}  // namespace dw::test
