// The about page: the product, its version, its recent changes, its features and its maker.
#pragma once
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

namespace orva::views {

class AboutView : public QWidget {
    Q_OBJECT
public:
    static inline const QString VERSION = QStringLiteral("v1.6.0");

    explicit AboutView(QWidget* parent = nullptr);

    // Title and text of each change, newest first.
    static const std::vector<std::pair<QString, QString>>& release_notes();
    // Icon name and text of each feature.
    static const std::vector<std::pair<QString, QString>>& key_features();
};

}  // namespace orva::views
