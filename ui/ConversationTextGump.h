#pragma once
// Numbered reply choices over the speaker, after an optional prompt: a click on a choice or its
// number key ("1" for the first) chooses it and closes the gump. The choice goes to the shared
// answer.

#include <memory>
#include <string>

#include "ui/FloatingTextGump.h"
#include "ui/GumpAnswer.h"

class ChoiceListGump;
class TextBlockGump;

class ConversationTextGump : public FloatingTextGump {
public:
    ConversationTextGump(Item* speaker, const char* prompt, const char* const* choices, int choiceCount,
                         int displaySeconds, int followMode);
    ~ConversationTextGump() override;

    int onIdle(GumpEvent* event) override;
    int onMouse(GumpEvent* event) override;
    int onActivate(GumpEvent* event) override;
    int onKey(GumpEvent* event) override;
    void close() override;
    // Logs where the choice list stands on the screen whenever that place changes.
    void onPlaced() override;

    void layout();
    void choose(int choice);

    const std::shared_ptr<GumpAnswer>& answer() const { return answer_; }
    int chosen() const { return answer_->choice; }
    int choiceCount() const { return choiceCount_; }
    // The choice box open over the world (the newest when several are), or null.
    static ConversationTextGump* findOpen();
    ChoiceListGump* choiceList() const { return list_; }

private:
    std::string prompt_;
    TextBlockGump* promptBlock_ = nullptr;
    ChoiceListGump* list_ = nullptr;
    int choiceCount_ = 0;
    Rect loggedPlace_{};
    std::shared_ptr<GumpAnswer> answer_ = std::make_shared<GumpAnswer>();
};
