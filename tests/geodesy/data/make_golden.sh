#!/usr/bin/env bash
# Regenerates the reference tables of the geodesy tests with PROJ (cct) and
# GeographicLib (GeodSolve). Run once by hand from this folder; the tables are committed
# and the tests only read them. Needs the Debian packages proj-bin and geographiclib-tools.
#
#   tmerc.txt          ellipsoid projection lat lon lon0 zonedEasting northing
#   helmert.txt        kind lat lon h lat2 lon2 h2
#   geod_inverse.txt   ellipsoid lat1 lon1 lat2 lon2 azi1 azi2 s12
#   geod_direct.txt    ellipsoid lat1 lon1 azi1 s12 lat2 lon2 azi2
#
# Angles in degrees; azi2 is GeographicLib's forward azimuth at the second point.
set -euo pipefail
cd "$(dirname "$0")"

ell_args() {  # ellipsoid code -> +a/+rf
    case $1 in
        1) echo "+a=6378245 +rf=298.3" ;;
        6) echo "+a=6377301.243 +rf=300.817" ;;
        9) echo "+a=6378137 +rf=298.257223563" ;;
        20) echo "+a=6378136 +rf=298.257839303" ;;
    esac
}
geod_ell() {
    case $1 in
        1) echo "6378245 1/298.3" ;;
        9) echo "6378137 1/298.257223563" ;;
    esac
}

# Projections: Gauss-Kruger (code 1, k 1) and UTM (code 15, k 0.9996), no false
# northing, false easting 500000, about several axial meridians.
: > tmerc.txt
for ell in 1 6 9 20; do
    for proj in 1 15; do
        k=1; [ "$proj" = 15 ] && k=0.9996
        for lon0 in 3 27 39 87 141 357; do
            pts=$(awk -v l0="$lon0" 'BEGIN {
                split("-62.3 -33.9 -0.5 0 0.7 10 30 45 55.75 60.25 70.5 80.1", lats, " ");
                split("0 0.25 -0.5 1.5 -1.75 2.5 -2.9 2.999", offs, " ");
                for (i = 1; i <= 12; i++) for (j = 1; j <= 8; j++) {
                    lon = l0 + offs[j]; if (lon >= 360) lon -= 360; if (lon < 0) lon += 360;
                    printf "%s %.6f\n", lats[i], lon } }')
            echo "$pts" | awk '{print $2, $1, 0, 0}' |
                cct -d 6 +proj=tmerc $(ell_args $ell) +lon_0=$lon0 +k=$k +x_0=500000 +y_0=0 |
                paste -d' ' <(echo "$pts") - |
                awk -v e=$ell -v p=$proj -v l0=$lon0 '{printf "%s %s %s %s %s %s %s\n", e, p, $1, $2, l0, $3, $4}' \
                    >> tmerc.txt
        done
    done
done

# Datum shifts: cartesian Helmert in the coordinate-frame convention with the rotations
# (arc seconds) and scale (ppm) of each kind.
: > helmert.txt
shift_pipeline() {
    case $1 in
        1) echo "$(ell_args 1)|+x=23 +y=-140.73 +z=-80.9 +rx=0 +ry=-0.35 +rz=-0.82 +s=-0.12|$(ell_args 9)" ;;
        2) echo "$(ell_args 9)|+x=-23 +y=140.73 +z=80.9 +rx=0 +ry=0.35 +rz=0.82 +s=0.12|$(ell_args 1)" ;;
        3) echo "$(ell_args 1)|+x=25 +y=-141 +z=-80 +rx=0 +ry=-0.35 +rz=-0.66 +s=0|$(ell_args 20)" ;;
        4) echo "$(ell_args 20)|+x=-25 +y=141 +z=80 +rx=0 +ry=0.35 +rz=0.66 +s=0|$(ell_args 1)" ;;
    esac
}
for kind in 1 2 3 4; do
    IFS='|' read -r src helm dst <<< "$(shift_pipeline $kind)"
    pts=$(awk 'BEGIN {
        split("-45.5 0.3 25 41.2 50 55.75 62.1 69.9 77.7 84", lats, " ");
        split("0.5 19.3 37.6 60.6 92.1 131.9 178.5 200.2 300.4 359.2", lons, " ");
        split("0 150 1500", hs, " ");
        for (i = 1; i <= 10; i++) for (j = 1; j <= 10; j++) for (k = 1; k <= 3; k++)
            printf "%s %s %s\n", lats[i], lons[j], hs[k] }')
    echo "$pts" | awk '{print $2, $1, $3, 0}' |
        cct -d 10 +proj=pipeline +step +proj=cart $src +step +proj=helmert $helm +convention=coordinate_frame \
            +step +inv +proj=cart $dst |
        paste -d' ' <(echo "$pts") - |
        awk -v k=$kind '{printf "%s %s %s %s %s %s %s\n", k, $1, $2, $3, $5, $4, $6}' >> helmert.txt
done

# Geodetic problems on the Krassowsky and WGS-84 ellipsoids.
inverse_points() {
    awk 'BEGIN {
        # short lines (metres to kilometres) in several directions
        split("55.75 -33.9 0.01 71.3", lats, " ");
        split("1 7.5 35 120 950 12000 80000", ds, " ");
        split("0 17 45 90 133 180 222 270 301", az, " ");
        for (i = 1; i <= 4; i++) for (j = 1; j <= 7; j++) for (k = 1; k <= 9; k++) {
            lat1 = lats[i]; lon1 = 37.6;
            a = az[k] * 3.14159265358979 / 180; r = ds[j] / 6371000 * 180 / 3.14159265358979;
            lat2 = lat1 + r * cos(a); lon2 = lon1 + r * sin(a) / cos(lat1 * 3.14159265358979 / 180);
            printf "%s %s %.10f %.10f\n", lat1, lon1, lat2, lon2 }
        # long lines, meridians, the equator
        print "55.75 37.6 59.95 30.3"; print "55.75 37.6 43.1 131.9"; print "10 20 -40 150";
        print "0 0 0 90"; print "0 10 0 -60"; print "50 30 60 30"; print "60 30 50 30";
        print "-20 100 -20.5 100"; print "45 -170 45 170"; print "-60 0 80 90"; print "0 0 0.5 179.5";
        print "1 0 -1 170"; print "70 10 70 170"; print "30 0 -29.8 179.0" }'
}
direct_points() {
    awk 'BEGIN {
        split("55.75 -33.9 0 71.3 89.9", lats, " ");
        split("1 35 950 80000 1200000 9000000", ds, " ");
        split("0 17 45 90 133 180 222 270 301", az, " ");
        for (i = 1; i <= 5; i++) for (j = 1; j <= 6; j++) for (k = 1; k <= 9; k++)
            printf "%s 37.6 %s %s\n", lats[i], az[k], ds[j] }'
}
: > geod_inverse.txt
: > geod_direct.txt
for ell in 1 9; do
    pts=$(inverse_points)
    echo "$pts" | GeodSolve -i -e $(geod_ell $ell) -p 9 | paste -d' ' <(echo "$pts") - |
        awk -v e=$ell '{print e, $0}' >> geod_inverse.txt
    pts=$(direct_points)
    echo "$pts" | GeodSolve -e $(geod_ell $ell) -p 9 | paste -d' ' <(echo "$pts") - |
        awk -v e=$ell '{print e, $0}' >> geod_direct.txt
done
