#pragma once
// The destination prompt of the skygates: a conversation that offers the journey files a
// DestinationRequest; its runner starts a SkygateInputProcessor and waits for it. The processor
// asks for the destination's word in a text-entry gump over the speaker (voicing and staging the
// prompt as a spoken line), matches it (any case),
// checks the destination's story flag, opens the gate with a spell effect and two seconds later
// arms the nearest skygate with the destination's number (index + 1). Its result goes into the
// conversation's next branch. Never saved (procType 0).

#include "talk/DestinationRequest.h"
#include "usecode/SkygateDestinations.h"
#include "world/ItemProcess.h"

#include <functional>
#include <memory>
#include <string>

// What the processor needs of the conversation that waits for it.
class SkygateConversation {
public:
    virtual ~SkygateConversation() = default;
    // The request the conversation holds, or null.
    virtual const DestinationRequest* destinationRequest() const = 0;
    // The conversation's item: its property 65 holds the id of the gate's opening effect.
    virtual Item* conversationItem() const = 0;
    virtual void setNextBranch(int value) = 0;
    // Stages the request's prompt as every spoken line is staged: the shot of its camera block, the
    // speaker turned toward the listener.
    virtual void stagePrompt() = 0;
};

class SkygateInputProcessor : public ItemProcess {
public:
    enum State { Ask = 0, Match = 1, Arm = 2 };
    static constexpr std::size_t answerSize = 128;
    // The typed word with its terminator fits the answer.
    static constexpr int maxLength = static_cast<int>(answerSize) - 1;
    static constexpr float armDelayMs = 2000.0f;
    static constexpr int keyType = 5525;

    explicit SkygateInputProcessor(SkygateConversation* conversation);
    ~SkygateInputProcessor() override;

    void run() override;

    int state() const { return state_; }
    int chosen() const { return chosen_; }
    const char* answer() const { return answer_; }

private:
    void ask();
    void voicePrompt(const ConversationLine& line) const;
    void match();
    void arm();

    SkygateConversation* conversation_;
    int state_ = Ask;
    SkygateDestinations table_;
    int chosen_ = -1;
    ItemHandle effectItem_;
    int effectId_ = -1;
    char answer_[answerSize] = {};
    float timer_ = 0.0f;
    // Answers true, with the typed text, once the text-entry gump has closed.
    std::function<bool(std::string&)> typed_;
};
