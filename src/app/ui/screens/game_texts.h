#pragma once

#include <QString>

#include "core/game_format.h"
#include "storage/local_time.h"

namespace kestrin {

// Texts the game screens share.

// Komi as the SGF writer prints it, in every locale: 7 → "7.0", 6.5 → "6.5".
QString komiText(double komi);
// "Standart", "Eğitici", "Gösterim" or "Tek Renk Go".
QString formatTitle(GameFormat format);
// The point's column letter (no I) and row number counted from the bottom: A19 at the
// top-left of 19×19.
QString coordLabel(int x, int y, int boardSize);
// Local day.month.year hour:minute, every part two digits ("05.03.2025 09:07").
QString shortDateTime(Timestamp time);

}  // namespace kestrin
