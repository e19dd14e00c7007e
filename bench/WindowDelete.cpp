/*
 * Times one deletion made by clicking through the main form and returns what it found as a
 * TDeleteOutcome. The workstation and the answering desktop are put in place before the form is
 * built and taken away after it is gone. A step that goes wrong fills the outcome's problem text,
 * and the clicks that delete are made only while that text is empty, so a run that could not
 * choose the container is not timed.
 */
#include "WindowDelete.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>

#include "BenchClient.h"
#include "BenchTree.h"
#include "BenchWindow.h"
#include "TListBox.h"
#include "TMainForm.h"

namespace {

int CountErrorLines(const TListBox& list) {
    int errors = 0;
    for (int i = 0; i < list.ItemCount(); ++i) {
        errors += list.ItemText(i).starts_with("Error deleting ") ? 1 : 0;
    }
    return errors;
}

}  // namespace

TDeleteOutcome DeleteThroughWindow(const std::string& workstationPath) {
    TDeleteOutcome outcome;
    UseWorkstation(workstationPath);
    TAnsweringDesktop desktop;
    SetDesktop(&desktop);
    {
        // The inner block ends the form's life before the desktop is unset and the client
        // forgotten below.
        TMainForm form;
        form.show();
        QApplication::processEvents();
        // [Root] lists O=Bench; inside it, a click on Top offers it for deletion.
        if (!ChooseInContainers(form, "Bench")) {
            outcome.problem = "the window does not list O=Bench";
        } else {
            form.ListBoxContainersDblClick();
            if (!ChooseInContainers(form, "Top")) {
                outcome.problem = "the window does not list OU=Top";
            } else {
                form.ListBoxContainersClick();
            }
        }
        if (outcome.problem.empty() && form.SelectedContainer != kBenchSubtreeName) {
            outcome.problem = "the window offers " + form.SelectedContainer + " for deletion";
        }
        if (outcome.problem.empty()) {
            form.PageControl1->setCurrentWidget(form.TabSheet3);
            QApplication::processEvents();
            // Boxes shown while choosing the container are dropped, so the count checked after the
            // click covers the deletion alone.
            desktop.boxes.clear();

            TStopwatch stopwatch;
            form.BitBtnDelete->click();
            // Events the click left queued are handled before the clock stops, so their cost is
            // part of the time.
            QApplication::processEvents();
            stopwatch.Stop(outcome);

            outcome.leafLines = form.ListBoxLeaf->ItemCount();
            outcome.containerLines = form.ListBoxCont->ItemCount();
            outcome.errorLines =
                CountErrorLines(*form.ListBoxLeaf) + CountErrorLines(*form.ListBoxCont);
            outcome.subtreeGone = !BenchSubtreeListed(form.NWContext);
            // The top container's removal is silent when it succeeds.
            outcome.finalRemoval = outcome.subtreeGone ? 0 : -1;
            if (desktop.boxes.size() != 1) {
                outcome.problem = "the deletion showed " + std::to_string(desktop.boxes.size()) +
                                  " boxes, not just the confirmation";
            }
        }
        form.close();
    }
    SetDesktop(nullptr);
    ForgetClient();
    return outcome;
}
