#pragma once
// What a converter shows while it works: the main window's progress bar and the wait
// cursor. The shell implements it on its progress bar; tests record the calls. The
// converter accepts none (nothing is shown).

#include <QString>

class TConvertFeedback {
public:
    virtual ~TConvertFeedback() = default;

    virtual void SetRange(int minimum, int maximum) = 0;
    // A progress-bar format such as "Конвертация... %p%".
    virtual void SetFormat(const QString& format) = 0;
    virtual void SetValue(int value) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetWaitCursor() = 0;
    virtual void RestoreCursor() = 0;
};
