#pragma once

#include <QString>
#include <QStringList>

namespace kelvo::app {

// The only way the core speaks to the user. The GUI shows dialogs and notifications,
// the CLI writes to its streams, tests record what was said.
class Feedback
{
public:
    enum class Kind
    {
        Warning,
        Error,
        Information,
        Confirmation
    };

    virtual ~Feedback() = default;

    // A short outcome that needs no answer.
    virtual void notify(const QString& title, const QString& message) = 0;
    // A modal question or message; returns the index of the button pressed in `buttons`.
    virtual int ask(const QString& title, const QString& text, Kind kind, const QStringList& buttons) = 0;
    // Caption of the long work now under way; an empty caption ends it.
    virtual void progress(const QString& caption) = 0;
    // A line of reasoning or trace meant for a log view, never for a dialog.
    virtual void log(const QString& line) = 0;

    // Puts `text` on the clipboard where there is one; says whether it did.
    virtual bool copyToClipboard(const QString& text)
    {
        Q_UNUSED(text);
        return false;
    }

    // Where to save a file the user may keep (a log, an export); empty when declined or
    // when there is nobody to ask.
    virtual QString saveFileName(const QString& title, const QString& suggestedName)
    {
        Q_UNUSED(title);
        Q_UNUSED(suggestedName);
        return {};
    }

    // Whether the user asked to stop the work under way; long loops stop between two items
    // and keep what they finished.
    virtual bool cancelled() const { return false; }

    // The program's error dialog: "ERROR", two line breaks and the message, one OK button.
    void error(const QString& message);
};

// Feedback that drops everything and answers every question with its first button.
class SilentFeedback : public Feedback
{
public:
    void notify(const QString&, const QString&) override {}
    int ask(const QString&, const QString&, Kind, const QStringList&) override { return 0; }
    void progress(const QString&) override {}
    void log(const QString&) override {}
};

} // namespace kelvo::app
