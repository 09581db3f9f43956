// Terms page: the terms and privacy text that ships beside the program, shown as Markdown.
#pragma once
#include <QWidget>

class QPushButton;
class QTextBrowser;

namespace orva::views {

class LegalView : public QWidget {
    Q_OBJECT
public:
    explicit LegalView(QWidget* parent = nullptr);

    // Reads terms_and_privacy.md beside the program.
    void load_document();
    void load_document_from(const QString& path);

    QTextBrowser* text_browser;
    QPushButton* back_btn;

signals:
    void back_to_signup();
};

}  // namespace orva::views
