// Captions that Qt reads for a shortcut mark (buttons, check boxes, tabs, actions, menus, group boxes,
// labels with a buddy) turn a lone "&" into an underline; every such caption is passed through here so
// that "Billing & Features" reads as written. Texts Qt shows as they stand (message boxes, labels
// without a buddy) are left alone.
#pragma once
#include <QString>

namespace orva::views {

// The caption with every "&" doubled, so none is taken for a shortcut mark.
QString caption(const QString& text);

}  // namespace orva::views
