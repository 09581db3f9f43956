// Pages read on workers beside a save in progress: a page's read never waits for the write lock of a
// save open on the interface thread, so no page opened then fails or stalls for the busy time-out.
#include "support/temp_db.h"
#include "views/shell/dialogs.h"
#include "views/shell/page_registry.h"
#include "views/shell/workspace_view.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace orva;
using namespace orva::views;

namespace {

class PageReads : public orva::testing::DbTest {
protected:
    void SetUp() override { seeded = orva::testing::seed_company(); }
    orva::testing::SeededCompany seeded;
};

}  // namespace

// Every page the menus open with a read is opened while a save holds the file's write lock with an
// uncommitted row. A read that asked for a write session would wait for that save, fail after the
// busy time-out and report its failure.
TEST_F(PageReads, EveryPageReadsWhileASaveIsOpenOnTheInterfaceThread) {
    WorkspaceView ws;
    ws.set_user(seeded.owner);
    dialogs::Recorder rec;
    Session held;
    Unit u;
    u.name = QStringLiteral("HELD");
    u.company_id = seeded.company_id;
    database::insert(held, u);
    QStringList opened;
    for (const PageInfo& info : page_registry()) {
        if (info.opening != Opening::Load) continue;
        ws.on_menu_item_triggered(info.page);
        if (ws.current_index() == info.page) opened << QString::fromLatin1(info.class_name);
    }
    held.rollback();
    EXPECT_GE(opened.size(), 20) << opened.join(", ").toStdString();
    QStringList errors;
    for (const auto& shown : rec.shown)
        if (shown.kind == dialogs::Kind::Critical) errors << shown.title + QStringLiteral(": ") + shown.text;
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}
