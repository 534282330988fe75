#pragma once
// Writes that belong together (a purchase: the balance and the skin; a game over: the balance,
// the best score and the rest that frame saves) are kept whole: between beginGroup and the
// matching endGroup they are kept all or none, for one sync. Groups nest; the outermost end
// keeps them. Outside a group every write is kept on its own before it returns.

namespace zelk {

class SaveGroups {
public:
    virtual ~SaveGroups() = default;
    virtual void beginGroup() = 0;
    virtual void endGroup() = 0;
    // Makes every write made so far durable before it returns, closing the launch's start-up
    // group if it is still open: for writes acknowledged to someone outside the game (the
    // console). Never called inside a group the game opened.
    virtual void keepNow() = 0;
};

// One group for a scope. Null groups nothing (a run without stores).
class SaveGroup {
public:
    explicit SaveGroup(SaveGroups* groups) : groups_(groups) {
        if (groups_) {
            groups_->beginGroup();
        }
    }
    ~SaveGroup() {
        if (groups_) {
            groups_->endGroup();
        }
    }
    SaveGroup(const SaveGroup&) = delete;
    SaveGroup& operator=(const SaveGroup&) = delete;

private:
    SaveGroups* groups_;
};

// A group opened in one hook and closed in a later one of the same frame (the game over's,
// from the contact to the end of the frame). Closing what is not open does nothing; the
// destructor closes it.
class HeldSaveGroup {
public:
    HeldSaveGroup() = default;
    HeldSaveGroup(const HeldSaveGroup&) = delete;
    HeldSaveGroup& operator=(const HeldSaveGroup&) = delete;
    ~HeldSaveGroup() { close(); }

    void open(SaveGroups* groups) {
        if (!groups_ && groups) {
            groups_ = groups;
            groups_->beginGroup();
        }
    }
    void close() {
        if (groups_) {
            SaveGroups* groups = groups_;
            groups_ = nullptr;
            groups->endGroup();
        }
    }
    bool isOpen() const { return groups_ != nullptr; }

private:
    SaveGroups* groups_ = nullptr;
};

} // namespace zelk
