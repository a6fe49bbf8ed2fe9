#pragma once
// A tactical-object builder that records what the input hands it: every point list
// given to CreateObject and every question, answered from a script (Yes when the
// script is empty).

#include <QPointF>
#include <QString>
#include <QVector>
#include <deque>
#include <vector>

#include "mapwindow/tacticalbuilder.h"

class TRecordingBuilder : public TTacticalBuilder {
public:
    struct Question {
        QString title, text;
    };
    void CreateObject(QVector<QPointF> points) override { created.push_back(points); }
    bool AskYesNo(const QString& title, const QString& text) override {
        questions.push_back({title, text});
        if (answers.empty()) return true;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }

    std::vector<QVector<QPointF>> created;
    std::vector<Question> questions;
    std::deque<bool> answers;
};
