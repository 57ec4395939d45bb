#include "editor/CSetupSheet.h"
#include "platform/win/Profile.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/TestPaths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// An options.ini saved by the editor, read back with the game's profile functions.
TEST(GameReads, TheSettingsTheEditorSaved)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    QWidget* performance = f.ShowTab(0);
    performance->findChild<QWidget*>("1068")->findChild<QLineEdit*>()->setText("8192");
    QWidget* sound = f.ShowTab(1);
    sound->findChild<QSlider*>("1080")->setValue(33);
    QWidget* lighting = f.ShowTab(2);
    lighting->findChild<QSlider*>("1093")->setValue(150);
    QWidget* game = f.ShowTab(3);
    game->findChild<QCheckBox*>("1014")->setChecked(true);
    game->findChild<QLineEdit*>("1036")->setText("/data/movies");
    f.ShowTab(0);
    ASSERT_TRUE(f.Sheet().OnSave());

    const std::string path = f.dir.file("options.ini");
    EXPECT_EQ(win::getPrivateProfileInt("Performance", "MeshCacheMemorySize", -1, path.c_str()), 8388608u);
    EXPECT_EQ(win::getPrivateProfileInt("Sound", "MusicVolume", -1, path.c_str()), 33u);
    EXPECT_EQ(win::getPrivateProfileInt("Lighting", "SkipFrames", -1, path.c_str()), 2u);
    EXPECT_EQ(win::getPrivateProfileInt("Interface", "QuickSpellTargeting", -1, path.c_str()), 1u);
    char text[256];
    win::getPrivateProfileString("Video", "GammaRed", "", text, sizeof text, path.c_str());
    EXPECT_STREQ(text, "1.500000");
    win::getPrivateProfileString("Game", "MoviePath", "", text, sizeof text, path.c_str());
    EXPECT_STREQ(text, "/data/movies");
}

// The installed options.ini, with a key missing and a gamma beyond its slider, saved after a visit of
// each settings page: the game reads every value the pages showed.
TEST(GameReads, EveryValueOfThePagesLeft)
{
    std::string options = testsupport::readWholeFile(INSTALLED_OPTIONS_INI);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"UseTerrainDetailLevels=1\r\n", ""},
                                   {"GammaRed=1.0\r\n", "GammaRed=2.5\r\n"}}) {
        size_t at = options.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        options.replace(at, from.size(), to);
    }
    EditorFixture f;
    ASSERT_TRUE(f.Start(options));
    for (int tab : {1, 2, 3, 0})
        f.ShowTab(tab);
    ASSERT_TRUE(f.Sheet().OnSave());

    const std::string path = f.dir.file("options.ini");
    // Missing, it was shown unchecked; the game would have taken its own default of 1.
    EXPECT_EQ(win::getPrivateProfileInt("Performance", "UseTerrainDetailLevels", 1, path.c_str()), 0u);
    // A stored -1 (never) shows as the unsigned number of seconds and stays -1.
    EXPECT_EQ(win::getPrivateProfileInt("Game", "TooltipDisplayTime", 0, path.c_str()), 0xFFFFFFFFu);
    char text[256];
    win::getPrivateProfileString("Video", "GammaRed", "", text, sizeof text, path.c_str());
    EXPECT_STREQ(text, "2.500000");
    win::getPrivateProfileString("Sound", "Rolloff", "", text, sizeof text, path.c_str());
    EXPECT_STREQ(text, "1.000000");
}

// Every labelled control of every page is on screen, apart from the ones the pages keep hidden.
TEST(WhatAUserSees, EveryPageShowsItsLabelledControls)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    f.Sheet().resize(1200, 900);
    f.Sheet().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.Sheet()));
    const QStringList hidden = {"1000", "1028", "1132", "1133", "1145"};
    for (int tab = 0; tab < 8; ++tab) {
        QWidget* page = f.ShowTab(tab);
        QApplication::processEvents(); // controls built on first showing appear with the next events
        QImage picture = page->grab().toImage();
        ASSERT_FALSE(picture.isNull());
        int checked = 0;
        const QList<QLabel*> labels = page->findChildren<QLabel*>();
        for (QWidget* control : page->findChildren<QWidget*>()) {
            bool numbered = false;
            control->objectName().toInt(&numbered);
            bool labelled = qobject_cast<QAbstractButton*>(control) ||
                            std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->buddy() == control; });
            if (!numbered || !labelled || hidden.contains(control->objectName()))
                continue;
            ++checked;
            EXPECT_TRUE(control->isVisible()) << tab << " " << control->objectName().toStdString();
            QRect area(control->mapTo(page, QPoint(0, 0)), control->size());
            EXPECT_TRUE(page->rect().contains(area)) << tab << " " << control->objectName().toStdString();
        }
        EXPECT_GT(checked, 10) << tab;
    }
}

} // namespace
