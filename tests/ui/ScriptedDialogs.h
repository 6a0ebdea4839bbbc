// SPDX-License-Identifier: MIT
#pragma once

// Answers the window's dialogs from a script and records what was shown, in order.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/WindowDialogs.h"

namespace korva::test {

struct ShownDialog {
    std::string kind; // "message", "confirm", "error", "open", "folder"
    std::string text;
    std::string title;
    unsigned style = 0;
    std::string extraButton; // a message box's extra button, if any
};

class ScriptedDialogs : public WindowDialogs {
public:
    std::vector<ShownDialog> shown;
    int beeps = 0;
    std::deque<bool> confirmAnswers;                      // none left: No
    std::deque<int> messageAnswers;                       // none left: IdOk
    std::deque<std::optional<std::string>> fileAnswers;   // none left: cancel
    std::deque<std::optional<std::string>> folderAnswers; // none left: cancel
    std::vector<OpenFileRequest> fileRequests;
    std::vector<FolderRequest> folderRequests;
    std::deque<std::optional<std::string>> saveAnswers; // none left: cancel
    std::vector<SaveFileRequest> saveRequests;
    std::function<void(const ShownDialog&)> onMessage; // runs while a message box is "up"

    void beep(BeepKind) override { ++beeps; }
    int messageBox(const std::string& text, const std::string& title, unsigned style) override
    {
        return messageBoxWithExtra(text, title, style, {});
    }
    int messageBoxWithExtra(const std::string& text, const std::string& title, unsigned style,
                            const std::string& extraButton) override
    {
        shown.push_back({"message", text, title, style, extraButton});
        if (onMessage)
            onMessage(shown.back());
        return take(messageAnswers).value_or(IdOk);
    }
    bool confirm(const std::string& text) override
    {
        shown.push_back({"confirm", text, "Confirm", 0, {}});
        return take(confirmAnswers).value_or(false);
    }
    void error(const std::string& text) override { shown.push_back({"error", text, "Error", 0, {}}); }
    std::optional<std::string> openFile(const OpenFileRequest& request) override
    {
        fileRequests.push_back(request);
        return take(fileAnswers).value_or(std::nullopt);
    }
    std::optional<std::string> selectFolder(const FolderRequest& request) override
    {
        folderRequests.push_back(request);
        return take(folderAnswers).value_or(std::nullopt);
    }

    std::optional<std::string> saveFile(const SaveFileRequest& request) override
    {
        saveRequests.push_back(request);
        return take(saveAnswers).value_or(std::nullopt);
    }

    std::vector<std::string> textsOf(const std::string& kind) const
    {
        std::vector<std::string> texts;
        for (const ShownDialog& d : shown)
            if (d.kind == kind)
                texts.push_back(d.text);
        return texts;
    }

private:
    template <class T>
    static std::optional<T> take(std::deque<T>& answers)
    {
        if (answers.empty())
            return std::nullopt;
        T answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
};

} // namespace korva::test
