/*
 * Builds the list from the command table and keeps three parallel vectors, indexed by row, for the
 * command, the text and the text's pointer. Choosing a row opens a prompt, which reports back
 * through keyCaptured when a key is bound and captureClosed when it goes. Bindings go straight
 * into the table, so Cancel has to reload it while OK only closes.
 */
#include "ui/KeyDefinitionGump.h"

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "Gumps/TextButtonGump.h"
#include "ui/KeyCaptureGump.h"
#include "ui/KeyCommandListGump.h"
#include "ui/KeyCommandTable.h"

namespace keydefinitiongump {

constexpr int FrameColour = 5;
constexpr int ButtonFont = 0;
// The category before the first command's.
constexpr int FirstPreviousCategory = 10;

} // namespace keydefinitiongump

KeyDefinitionGump::KeyDefinitionGump(Gump* parentGump, KeyCommandTable& table)
    : FramedGump(GumpId(0), parentGump, 20, 20, 420, 220, static_cast<std::uint8_t>(gumps::interfaceColour(keydefinitiongump::FrameColour))),
      table_(table)
{
    ok_ = new TextButtonGump(GumpId(OkButton), this, 310, 160, 0, 0, "OK", keydefinitiongump::ButtonFont);
    cancel_ = new TextButtonGump(GumpId(CancelButton), this, 230, 160, 0, 0, "Cancel", keydefinitiongump::ButtonFont);
    // The list must exist before fillRows, which hands it the entries, and the entries must be
    // there before the first row is selected.
    list_ = new KeyCommandListGump(ListSerial, this, 16, 32, width() - 16, height() - 50);
    fillRows();
    list_->select(0, true);
}

KeyDefinitionGump::~KeyDefinitionGump()
{
    if (capture_)
        capture_->forgetOwner();
}

void KeyDefinitionGump::close()
{
    // The prompt lives under the root and would outlive its window.
    if (capture_) {
        // Cutting the link first keeps the prompt's destructor from calling back into a window
        // that is itself closing.
        capture_->forgetOwner();
        capture_->close();
        capture_ = nullptr;
    }
    FramedGump::close();
}

const char* KeyDefinitionGump::categoryHeading(int category)
{
    static constexpr const char* headings[] = {
        "Movement Commands", "Interaction Commands", "Combat Commands", "Magic Commands",
        "General Options Commands", "Camera Control Commands", "H3D Control Commands", "Engine Tuning Commands",
        "Cheat Commands", "Development Control Commands", "Code Test Commands",
    };
    return category >= 0 && category < static_cast<int>(std::size(headings)) ? headings[category]
                                                                               : "Unknown Command Category";
}

std::string KeyDefinitionGump::rowText(const std::string& name)
{
    return name + " = ";
}

void KeyDefinitionGump::fillRows()
{
    rowCommands_.clear();
    rowTexts_.clear();
    int previous = keydefinitiongump::FirstPreviousCategory;
    bool headed = false;
    for (int command = 0; command < table_.count(); ++command) {
        const int category = table_.category(command);
        // Commands of categories 0, 0, 1 give six rows with the commands -1, 0, 1, -1, -1, 2:
        // heading, two commands, blank, heading, command. Only neighbours are compared, so a
        // category that returns later gets its heading again.
        if (category != previous) {
            if (headed) {
                rowCommands_.push_back(-1);
                rowTexts_.emplace_back();
            }
            rowCommands_.push_back(-1);
            rowTexts_.emplace_back(categoryHeading(category));
            headed = true;
            previous = category;
        }
        rowCommands_.push_back(command);
        rowTexts_.push_back(rowText(table_.name(command)));
    }
    // Pointers are taken only once all the texts are in, because a growing vector moves its
    // strings and can leave earlier c_str results dangling.
    rowPointers_.clear();
    for (const std::string& text : rowTexts_)
        rowPointers_.push_back(text.c_str());
    list_->setEntries(rowPointers_.data(), false, static_cast<int>(rowPointers_.size()), -1);
}

int KeyDefinitionGump::rowCommand(int row) const
{
    return row >= 0 && row < rowCount() ? rowCommands_[static_cast<std::size_t>(row)] : -1;
}

void KeyDefinitionGump::draw(const Rect* clip, int x, int y)
{
    FramedGump::draw(clip, x, y);
    printAt(x + 40, y, "%s", "Defined Commands");
}

int KeyDefinitionGump::onActivate(GumpEvent* event)
{
    if (event->source == list_) {
        const int row = event->x;
        const int command = rowCommand(row);
        if (event->key == 1 && command >= 0) {
            // At most one prompt belongs to the window; the earlier one is detached and closed
            // before its successor is stored.
            if (capture_) {
                capture_->forgetOwner();
                capture_->close();
            }
            capture_ = new KeyCaptureGump(parent, this, row, command);
        }
        // List events must stop here: the list's code 1 has the same value as OkButton and would
        // otherwise close the window.
        return 0;
    }
    if (event->key == OkButton) {
        close();
    } else if (event->key == CancelButton) {
        // Without a new binding the table already matches its file, so the reload is skipped.
        if (changed_)
            table_.reload();
        close();
    }
    return 0;
}

void KeyDefinitionGump::keyCaptured(int row)
{
    const int command = rowCommand(row);
    if (command >= 0) {
        rowTexts_[static_cast<std::size_t>(row)] = rowText(table_.name(command));
        // Assigning the text may have moved its buffer, so the row's pointer is taken again before
        // the redraw.
        rowPointers_[static_cast<std::size_t>(row)] = rowTexts_[static_cast<std::size_t>(row)].c_str();
    }
    changed_ = true;
    list_->redraw();
}

void KeyDefinitionGump::captureClosed(const KeyCaptureGump* capture)
{
    // The comparison keeps a prompt that has been replaced from clearing the pointer to its
    // successor.
    if (capture_ == capture)
        capture_ = nullptr;
}
