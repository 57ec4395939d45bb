// Timings of the settings editor, offscreen: start to shown sheet, load + normalise + save of a
// 2,000-line key map, and a first visit of all eight tabs. Prints milliseconds per run.

#include "editor/CKeymapFile.h"
#include "editor/CPreferences.h"
#include "editor/CQtEditorPlatform.h"
#include "editor/CSetupApp.h"
#include "editor/CSetupSheet.h"
#include "editor/FileBytes.h"
#include "editor/RequiredKeys.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Uses the steady clock, so a change of the system time during a run cannot distort the result.
double Milliseconds(const std::function<void()>& run)
{
    auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes the runs by value, so sorting leaves the caller's order alone. The list must not be empty.
// With 15 runs the median is index 7, the true middle; with 50 it is index 25, the upper of the
// two middle values. The goal is printed, not checked.
void Report(const char* name, std::vector<double> runs, double goal)
{
    std::sort(runs.begin(), runs.end());
    std::printf("%-34s median %8.3f ms  best %8.3f ms  (goal under %.0f ms)\n", name, runs[runs.size() / 2], runs.front(), goal);
}

// All headings come first, so the required keys that follow stand under the last one, each set to
// 1.
std::string Options()
{
    const char* sections[] = {"[Video]", "[System]", "[Conversation]", "[Game]", "[Lighting]", "[Sound]", "[Performance]", "[Interface]"};
    std::string text;
    for (const char* section : sections)
        text += std::string(section) + "\r\n";
    for (const char* key : RequiredKeys)
        text += std::string(key) + "=1\r\n";
    return text;
}

std::string Keymap(int lines)
{
    std::string text = "[MOVEMENT COMMANDS]\r\n";
    for (int i = 0; i < lines; ++i)
        text += "ctrl + k" + std::to_string(i) + "   =   command_" + std::to_string(i) + " ; note\r\n";
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. The final 0
    // leaves a value already set in the environment alone.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // Both files have to be in the folder before an app is pointed at it.
    WriteFileBytes(folder + "/options.ini", Options());
    WriteFileBytes(folder + "/Default.kmp", Keymap(200));
    CQtEditorPlatform platform;
    CPreferences preferences(dir.filePath("prefs.ini"));
    preferences.WriteSetting("Splash", "false");

    std::vector<double> start, tabs;
    // A new app each time makes every tab visit a first one. Its construction lies outside the
    // timed part.
    for (int run = 0; run < 15; ++run) {
        CSetupApp app(platform, preferences, dir.path());
        start.push_back(Milliseconds([&] {
            app.InitInstance(false);
            app.Sheet()->show();
            // Without this the layout and painting queued by show would not be counted.
            QApplication::processEvents();
        }));
        tabs.push_back(Milliseconds([&] {
            for (int tab = 0; tab < 8; ++tab) {
                double build = Milliseconds([&] { app.Sheet()->Tabs()->setCurrentIndex(tab); });
                double events = Milliseconds([&] { QApplication::processEvents(); });
                // The split per tab is printed only on request, since the printing itself falls
                // inside the outer timing.
                if (getenv("TUNEDECK_BENCH_TABS"))
                    std::printf("tab %d build %.2f events %.2f\n", tab, build, events);
            }
        }));
        app.Sheet()->hide();
    }
    WriteFileBytes(folder + "/big.kmp", Keymap(2000));
    std::vector<double> keymap;
    // Saving under another name leaves the source unnormalised, so each of the 50 runs does the
    // same work.
    for (int run = 0; run < 50; ++run) {
        CKeymapFile file;
        keymap.push_back(Milliseconds([&] {
            file.LoadNormalized(folder + "/big.kmp");
            file.Save(folder + "/big-out.kmp");
        }));
    }
    Report("start to shown sheet", start, 300);
    Report("2,000-line key map load+save", keymap, 10);
    Report("visiting all eight tabs", tabs, 50);
    return 0;
}
