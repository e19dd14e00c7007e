#pragma once
// The pictures drawn for this program, kept in the resources.

#include <QIcon>

QIcon ProgramIcon();
// Two 16 x 16 images side by side: the colour one for the enabled button, the greyed one
// for the disabled button; the colour of the bottom-left pixel is transparent.
QIcon DeleteButtonIcon();
