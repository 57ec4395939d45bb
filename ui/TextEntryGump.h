#pragma once
// A typed answer over an item: an optional prompt and a one-line text field of at most maxLength
// characters, kept in the gump's own buffer. Enter or Tab closes it; the text goes to the shared
// answer when it closes. Logs "text entry: <prompt>" when shown and "text entry closed" when
// closed.

#include <memory>
#include <string>

#include "ui/FloatingTextGump.h"
#include "ui/GumpAnswer.h"

class TextBlockGump;
class TextGump;

class TextEntryGump : public FloatingTextGump {
public:
    static constexpr int DisplaySeconds = 100000;

    TextEntryGump(Item* item, const char* prompt, int maxLength, int width, int followMode);
    ~TextEntryGump() override;

    int onMouse(GumpEvent* event) override;
    int onKey(GumpEvent* event) override;
    int onActivate(GumpEvent* event) override;
    void close() override;

    void layout();

    const std::shared_ptr<GumpAnswer>& answer() const { return answer_; }
    const char* text() const { return buffer_.get(); }
    TextGump* field() const { return field_; }

private:
    // Hands the typed text to the answer, once.
    void finish();

    std::string prompt_;
    std::unique_ptr<char[]> buffer_;
    TextBlockGump* promptBlock_ = nullptr;
    TextGump* field_ = nullptr;
    std::shared_ptr<GumpAnswer> answer_ = std::make_shared<GumpAnswer>();
};
