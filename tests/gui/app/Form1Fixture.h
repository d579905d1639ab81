/*
 * Builds a Form1 whose services come from the fixture, including callbacks that read the desktop
 * and installed fields and count endProgram calls. The callbacks read those fields each time they
 * are called, so a test may change them after load(). Controls are looked up by object name, and a
 * missing one fails the test but returns null.
 */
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
#include "app/Form1.h"
#include "settings/SettingsStore.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace dw::test {

// A main window over a temporary program folder and a temporary settings file, with scripted
// dialogs. Put what the test needs into the folder and the store, then call load().
class Form1Fixture : public ::testing::Test {
  protected:
    QString read(const char* key, const QString& fallback = QStringLiteral("<absent>")) const {
        return store.ReadSetting(QLatin1String(key), fallback);
    }
    void write(const char* key, const QString& value) const {
        store.WriteSetting(QLatin1String(key), value);
    }

    bool load() {
        // The callbacks capture this. Because form is declared last, it is destroyed first, before
        // the store, dialogs and folders it was given.
        form = std::make_unique<Form1>(Form1Services{
            store,
            dialogs,
            program.path(),
            [this] { return desktop; },
            [this] { return installed; },
            [this] { ++endProgramCalls; },
        });
        return form->Form_Load();
    }

    template <typename T>
    T* control(const char* name) const {
        T* widget = form->findChild<T*>(QLatin1String(name));
        // EXPECT rather than ASSERT, so the helper can still return a value; a null widget goes
        // back to the caller.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QComboBox* combo1() const { return control<QComboBox>("Combo1"); }
    QSlider* slider1() const { return control<QSlider>("Slider1"); }
    QLineEdit* text3() const { return control<QLineEdit>("Text3"); }
    QRadioButton* option1() const { return control<QRadioButton>("Option1"); }
    QRadioButton* option2() const { return control<QRadioButton>("Option2"); }
    QGroupBox* frame(const char* name) const { return control<QGroupBox>(name); }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    CaptionProgressBar* progressBar1() const { return control<CaptionProgressBar>("ProgressBar1"); }

    TempFolder program;
    TempFolder config;
    // Declared after config, so that folder exists before the store names a file inside it.
    SettingsStore store{config.file(QStringLiteral("settings.ini"))};
    ScriptedDialogs dialogs;
    QString desktop = QStringLiteral("/home/tester/Desktop/");
    bool installed = true;
    int endProgramCalls = 0;
    std::unique_ptr<Form1> form;
};

}  // namespace dw::test
