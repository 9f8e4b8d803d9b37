/*
 * Keeps the angle; where whole degrees are kept, truncation comes first, so 360.5 becomes 360 and
 * stays there.
 */
#include "LiveViewAngle.h"

#include "BuildTraits.h"

void LiveViewAngle::Set(float degrees)
{
    if (BuildTraits::current().wholeDegreeAngle)
        degrees = float(int(degrees));
    if (degrees > 360)
        degrees -= 360;
    else if (degrees < -360)
        degrees += 360;
    m_degrees.store(degrees);
}

float LiveViewAngle::Turn(float delta)
{
    Set(Degrees() + delta);
    return Degrees();
}
