// The platform library's precompiled header: the standard headers and the Qt
// headers most of its files include.  Qt stays inside this folder.
#pragma once

#include "platform/precompiled_std.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>
