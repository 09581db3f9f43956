// The one table of the workspace's 73 pages and the tables that refer to them by number: the menus
// and the single-key shortcuts. The gate, the hand-over at sign-in and the routes all read these.
#pragma once
#include <QString>
#include <vector>

namespace orva::views {

enum class Opening {
    None,        // shown only
    Load,        // shown, then its opening load runs with the workspace's company
    Routed,      // opened only by a route, which loads it itself
    NewInvoice,  // the new-invoice route of the invoice form
    Profile,     // the profile route
};

struct PageInfo {
    int index;
    const char* class_name;
    const char* attribute;
    QString key;        // permission module key checked before the page opens; empty: no check
    QString action;     // the action asked on `key`
    QString gate_name;  // what a refusal names
    Opening opening;
    int user_rank;      // place in the hand-over of the user through set_user (1 first); 0: none
    bool form_user;     // a form whose saves name the signed-in user: it gets `current_user`
    int company_rank;   // place in the hand-over of the company; 0: none
    bool owner_only;    // only an owner may open it, whatever the roles say
};

constexpr int PAGE_COUNT = 73;

const std::vector<PageInfo>& page_registry();
const PageInfo& page_info(int index);
// The indices of the pages with a non-zero rank, ordered by it.
std::vector<int> pages_by_rank(int PageInfo::*rank);

struct MenuEntry {
    QString menu;
    QString label;        // empty for a separator
    QString icon;
    int page = -1;        // -1 for a separator
    QString switch_name;  // the switched entries: warehouse_act, scheme_act, zone_act, area_act, beat_act
};

struct MenuButton {
    QString title;
    QString icon;
};

const std::vector<MenuButton>& menu_buttons();
const std::vector<MenuEntry>& menu_entries();

// A section row has only its title in `key`.
struct ShortcutRow {
    QString key;
    QString label;
    int page = -1;
    bool toggle = false;
    bool section() const { return label.isEmpty(); }
};

const std::vector<ShortcutRow>& SHORTCUTS();

}  // namespace orva::views
