// Restore page (stand-in until the cloud-drive restore lands): the calls the main window makes, and
// the way back to the sign-in page.
#pragma once
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace orva::views {

class RestoreView : public QWidget {
    Q_OBJECT
public:
    explicit RestoreView(QWidget* parent = nullptr) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setAlignment(Qt::AlignCenter);
        auto* title = new QLabel(QStringLiteral("Restore Database"), this);
        title->setObjectName(QStringLiteral("title_label"));
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
        back_btn = new QPushButton(QStringLiteral("Back to Login"), this);
        back_btn->setObjectName(QStringLiteral("secondary_btn"));
        layout->addWidget(back_btn, 0, Qt::AlignCenter);
        connect(back_btn, &QPushButton::clicked, this, &RestoreView::back_to_login);
    }
    void load_settings() {}
    QPushButton* back_btn = nullptr;
signals:
    void back_to_login();
};

}  // namespace orva::views
