// Connects the photo operations to the main window: the commands reach the
// status bar, the repaint and Go! through OperationHooks, set up here. One
// set of commands lives as long as the window, so the export dialog keeps
// the name chosen last.

#include "app/mainform.h"
#include "app/wiring.h"
#include "operations/operation_commands.h"
#include "platform/ui.h"

#include <memory>

namespace mv {

void wireOperations(TmainForm &form)
{
    OperationHooks hooks;
    hooks.status = [&form](const QString &text) { form.setStatusText(0, text); };
    hooks.repaint = [&form] { form.repaint(); };
    hooks.selectList = [&form] { form.ActSelectListExecute(); };
    auto commands = std::make_shared<OperationCommands>(form.catalog(), std::move(hooks), &form);
    // A command that stops on an error may have changed photos before it:
    // after the error box, Go! shows the catalogue as it now is.
    auto changing = [&form, commands](void (OperationCommands::*command)()) {
        return [&form, commands, command] {
            const int before = commands->operations().changes();
            if (!ui::guarded([&] { (commands.get()->*command)(); }) && commands->operations().changes() != before)
                form.ActSelectListExecute();
        };
    };
    form.deletePhotos = changing(&OperationCommands::AcDelePhotoExecute);
    form.copyPhotos = changing(&OperationCommands::AcCopyPhotoExecute);
    form.movePhotos = changing(&OperationCommands::AcMovePhotoExecute);
    form.exportPhotos = [commands] { commands->ActExportPhotoExecute(); };
}

} // namespace mv
