#pragma once

// Internal to platform/: realising fonts with the toolkit.

#include "platform/font.h"

#include <QFont>
#include <QString>

namespace vemi::platform::qt {

// The toolkit font for a dc font (pixel sized).  Needs a QGuiApplication.
QFont to_qfont(const font& f);
// The installed family for a face name (see installed_family).
QString family_for(const QString& face);
// True when the face (after mapping) names an installed family.
bool family_installed(const QString& face);

} // namespace vemi::platform::qt
