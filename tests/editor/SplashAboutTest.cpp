/*
 * Drives the editor's splash windows, link label and about box with Qt mouse and key events, then
 * checks the widgets, their rendered pixels and what a fake platform recorded. A splash deletes
 * itself when it ends, so the tests hold it in a QPointer and wait for that to turn null. Links
 * and the modal dialog go through the fake platform: opened addresses end up in a list, and the
 * about box is examined in a callback.
 */
#include "editor/CAboutBox.h"
#include "editor/CInputSplash.h"
#include "editor/CLinkLabel.h"
#include "editor/CSetupSheet.h"
#include "editor/CStartupSplash.h"
#include "tests/editor/EditorFixture.h"

#include <QAction>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Whether the picture holds a pixel of about that colour.
bool HasColour(const QImage& image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            // Each channel may be off by up to 23, so smoothed text edges still count: a red of
            // 232 passes for 255, 231 does not.
            if (std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
                std::abs(c.blue() - colour.blue()) < 24)
                return true;
        }
    return false;
}

TEST(StartupSplash, EndsOnTimerKeyOrClick)
{
    for (int way = 0; way < 3; ++way) {
        // Only the first round can end by its timer. The other two get 60000 ms, far beyond the
        // 10000 ms wait below, so there the key or the click has to do it.
        QPointer<CStartupSplash> splash = new CStartupSplash(way == 0 ? 20 : 60000);
        ASSERT_TRUE(splash->Show());
        EXPECT_TRUE(splash->isVisible());
        if (way == 1)
            QTest::keyClick(splash.data(), Qt::Key_Space);
        if (way == 2)
            QTest::mouseClick(splash.data(), Qt::LeftButton);
        // The deadline only guards against a hang.
        EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 10000)) << way;
    }
}

TEST(InputSplash, ShownOnlyWhenEnabledAndEndedByAKey)
{
    QWidget owner;
    CInputSplash::ShowSplash(&owner);
    EXPECT_EQ(CInputSplash::Shown(), nullptr);
    CInputSplash::Enable(true);
    CInputSplash::ShowSplash(&owner);
    QPointer<CInputSplash> splash = CInputSplash::Shown();
    ASSERT_NE(splash, nullptr);
    QTest::keyClick(splash.data(), Qt::Key_A);
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 10000));
    EXPECT_EQ(CInputSplash::Shown(), nullptr);
    // The switch is static and outlasts this test, so it is turned off again for whatever runs
    // next in the process.
    CInputSplash::Enable(false);
}

TEST(LinkLabel, FollowsTheMouseAndOpensOnlyWebAndMailLinks)
{
    FakePlatform platform;
    QWidget window;
    window.resize(300, 100);
    // The window owns and deletes the label. The platform is declared before the window so that it
    // outlives both.
    auto* label = new CLinkLabel(platform, "", "https://example.org/", &window);
    label->move(10, 10);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(label->text(), "https://example.org/"); // an empty text shows the target
    QImage normal = label->grab().toImage();
    EXPECT_TRUE(HasColour(normal, QColor(0, 0, 238)));
    EXPECT_FALSE(label->font().underline());

    QTest::mouseMove(label, QPoint(5, 5));
    EXPECT_TRUE(label->IsOver());
    EXPECT_TRUE(label->font().underline());
    EXPECT_TRUE(HasColour(label->grab().toImage(), QColor(255, 0, 0)));
    QTest::mouseMove(&window, QPoint(290, 90));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !label->IsOver(); }, 10000));
    EXPECT_FALSE(label->font().underline());

    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(platform.openedUrls, QList<QUrl>{QUrl("https://example.org/")});
    EXPECT_TRUE(label->IsVisited());
    EXPECT_TRUE(HasColour(label->grab().toImage(), QColor(85, 26, 139)));

    for (const char* target : {"file:///etc/passwd", "/bin/sh", "javascript:alert(1)", "calc.exe"}) {
        CLinkLabel bad(platform, "x", target);
        // Emptied each round, so the comparison below also proves that one refusal gives exactly
        // one message.
        platform.messages.clear();
        EXPECT_FALSE(bad.OpenTarget()) << target;
        EXPECT_EQ(platform.messages, QStringList{"Unable to open hyperlink:\n\nThe operating system denied\naccess to the specified file."});
    }
    // Still the one click from above: none of the four refused targets was added.
    EXPECT_EQ(platform.openedUrls.size(), 1);
    // Mail links are accepted, so this time the failure comes from the platform, and a failed open
    // must not mark the link as visited.
    platform.openSucceeds = false;
    CLinkLabel mail(platform, "m", "mailto:someone@example.org");
    EXPECT_FALSE(mail.OpenTarget());
    EXPECT_FALSE(mail.IsVisited());
    EXPECT_EQ(CLinkLabel::ErrorText(26), "A sharing violation occurred. ");
    EXPECT_EQ(CLinkLabel::ErrorText(99), "Unknown Error (99) occurred.");
}

TEST(AboutBox, OpensFromTheHelpMenuWithItsTextsAndLinks)
{
    EditorFixture f;
    ASSERT_TRUE(f.Start());
    QString title;
    int links = 0;
    // Set before the trigger, because the handler runs during it and the checks read its results
    // right afterwards.
    f.platform.onModal = [&](QDialog& dialog) {
        title = dialog.windowTitle();
        auto& about = static_cast<CAboutBox&>(dialog);
        for (int control : {1140, 1139, 1146})
            links += about.Link(control) != nullptr;
        return int(QDialog::Accepted);
    };
    f.Sheet().Action(CSetupSheet::About)->trigger();
    EXPECT_EQ(title, "About Tavorin: Orvalis Roduduza Setup");
    EXPECT_EQ(links, 3);
}

} // namespace
