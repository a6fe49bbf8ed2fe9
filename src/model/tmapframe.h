#pragma once
// Places a map's plane coordinates in its projection's coordinates:
// x' = x*Cos - y*Sin + X0, y' = x*Sin + y*Cos + Y0. The defaults are the identity.

class TMapFrame {
public:
    TMapFrame() = default;
    TMapFrame(const TMapFrame&) = default;
    TMapFrame& operator=(const TMapFrame&) = default;

    double X0 = 0.0;
    double Y0 = 0.0;
    double Sin = 0.0;
    double Cos = 1.0;
    // Rotation in degrees, kept with the map; the conversions use Sin and Cos.
    double Angle = 0.0;
};
