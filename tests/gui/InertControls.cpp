/*
 * Keeps the property and variable values the player sets on the inert Flash control; a later call
 * for the same key replaces the earlier value.
 */
#include "InertControls.h"

namespace kel {

void TInertFlash::TSetProperty(const QString& target, int property, const QString& value) {
    Properties[target + "/" + QString::number(property)] = value;
}

void TInertFlash::SetVariable(const QString& name, const QString& value) {
    Variables[name] = value;
}

}  // namespace kel
