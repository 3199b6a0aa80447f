#pragma once

#include <functional>

class QDialog;

namespace platform {

// Modal display of a dialog. In tests a scripted handler stands in for the user: it is called with
// the dialog shown (not modally) and acts on it; whatever the dialog has not done by itself when the
// handler returns counts as a rejection. Handlers are used in the order they were queued, so nested
// dialogs can be scripted too.
class Modal {
public:
    using Handler = std::function<void(QDialog*)>;

    static int exec(QDialog* dialog);

    static void setTestMode(bool on);
    static void pushHandler(Handler handler);
    static int pendingHandlers();
    // Number of dialogs displayed since the test mode was switched on.
    static int shownCount();
};

} // namespace platform
