// The search by name dialog.

#include "inspect/qsearchnamedialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "inspect/namesearch.h"
#include "model/ui/tdialogprompter.h"

// Builds a small form with one input line and passes the search on to others: the confirm button
// stores the text in pattern and emits FormSearchByNameSign, so a connected receiver finds the
// text already there. An empty text sets patternMissing and raises a warning instead. The exit
// button and a close event both emit CloseSearchNameDialogSign. The two static search methods hand
// straight over to free functions.
QSearchNameDialog::QSearchNameDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QSearchNameDialogClass"));
    setWindowTitle(tr("Поиск по наименованию"));
    resize(342, 130);
    auto* v = new QVBoxLayout(this);
    v->setObjectName(QStringLiteral("verticalLayout"));
    v->setSpacing(6);
    v->setContentsMargins(11, 11, 11, 11);
    auto* h2 = new QHBoxLayout;
    h2->setObjectName(QStringLiteral("horizontalLayout_2"));
    h2->setSpacing(6);
    auto* label = new QLabel(tr("Наименование объекта"), this);
    label->setObjectName(QStringLiteral("label"));
    h2->addWidget(label);
    h2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    v->addLayout(h2);
    lineEditName = new QLineEdit(this);
    lineEditName->setObjectName(QStringLiteral("lineEditName"));
    v->addWidget(lineEditName);
    v->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* h = new QHBoxLayout;
    h->setObjectName(QStringLiteral("horizontalLayout"));
    h->setSpacing(6);
    h->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButtonOK = new QPushButton(tr("Найти"), this);
    pushButtonOK->setObjectName(QStringLiteral("pushButtonOK"));
    pushButtonCancel = new QPushButton(tr("Выход"), this);
    pushButtonCancel->setObjectName(QStringLiteral("pushButtonCancel"));
    h->addWidget(pushButtonOK);
    h->addWidget(pushButtonCancel);
    v->addLayout(h);
    // The slots are connected by hand although their names fit Qt's automatic scheme; calling
    // connectSlotsByName as well would run each handler twice per click.
    connect(pushButtonOK, &QPushButton::clicked, this, &QSearchNameDialog::on_pushButtonOK_clicked);
    connect(pushButtonCancel, &QPushButton::clicked, this, &QSearchNameDialog::on_pushButtonCancel_clicked);
    lineEditName->clear();
}

// The leading :: selects the free function; without it the call would resolve to this member and
// recurse without end.
void QSearchNameDialog::SearchByName(TObj* node, QString pattern, QVector<TObj*>* found) {
    ::SearchByName(node, pattern, found);
}

bool QSearchNameDialog::MatchName(std::string semantics, QString pattern) { return ::MatchName(semantics, pattern); }

void QSearchNameDialog::on_pushButtonOK_clicked() {
    pattern = lineEditName->text();
    if (!pattern.isEmpty()) {
        // Cleared before the signal, so a directly connected receiver sees the flag and the
        // pattern in agreement.
        patternMissing = false;
        emit FormSearchByNameSign();
        return;
    }
    patternMissing = true;
    TDialogPrompter boxes(this);
    (prompter ? prompter : &boxes)->Message(TUserPrompter::Icon::Warning, tr("Сообщение"),
                                            tr("Не определено условие поиска!"));
}

void QSearchNameDialog::on_pushButtonCancel_clicked() {
    // done() hides the dialog without a close event, so closeEvent does not run and the signal has
    // to be emitted here.
    done(0);
    emit CloseSearchNameDialogSign();
}

void QSearchNameDialog::closeEvent(QCloseEvent* event) {
    emit CloseSearchNameDialogSign();
    event->accept();
}
