#!/usr/bin/env bash
# Regenerates readout.txt, the reference table of the coordinate read-out tests, with
# PROJ (cct). Run once by hand from this folder; the table is committed.
#
#   readout.txt   mapEllipsoid system lat lon first second
#
# lat, lon: degrees in the datum of the map's ellipsoid; first, second: the latitude and
# longitude (degrees) in the system's datum for systems 3 to 5, else the northing and
# the zoned easting (metres). Datum shifts at a height of 150 m, WGS-84 and PZ-90 going
# through SK-42 with the seven parameters of the geodesy's shifts.
set -euo pipefail
cd "$(dirname "$0")"

ell_args() {
    case $1 in
        1) echo "+a=6378245 +rf=298.3" ;;
        6) echo "+a=6377301.243 +rf=300.817" ;;
        9) echo "+a=6378137 +rf=298.257223563" ;;
        20) echo "+a=6378136 +rf=298.257839303" ;;
    esac
}
helmert() {  # kind -> helmert step
    case $1 in
        1) echo "+proj=helmert +x=23 +y=-140.73 +z=-80.9 +rx=0 +ry=-0.35 +rz=-0.82 +s=-0.12" ;;
        2) echo "+proj=helmert +x=-23 +y=140.73 +z=80.9 +rx=0 +ry=0.35 +rz=0.82 +s=0.12" ;;
        3) echo "+proj=helmert +x=25 +y=-141 +z=-80 +rx=0 +ry=-0.35 +rz=-0.66 +s=0" ;;
        4) echo "+proj=helmert +x=-25 +y=141 +z=80 +rx=0 +ry=0.35 +rz=0.66 +s=0" ;;
    esac
}
datum_of() {
    case $1 in 3|6|9) echo 1 ;; 4|7|10) echo 9 ;; 5|8) echo 20 ;; esac
}
kinds() {  # map datum, target datum -> shift kinds
    local from=$1 to=$2 out=""
    case $from in 1|9|20) ;; *) echo ""; return ;; esac
    [ "$from" = "$to" ] && { echo ""; return; }
    [ "$from" = 9 ] && out="$out 2"
    [ "$from" = 20 ] && out="$out 4"
    [ "$to" = 9 ] && out="$out 1"
    [ "$to" = 20 ] && out="$out 3"
    echo $out
}
# Moves "lon lat h" from ellipsoid $1 through the kinds given after it.
shift_point() {
    local from=$1; shift
    local pts; pts=$(cat)
    local ell=$from
    for k in "$@"; do
        local to
        case $k in 1) to=9 ;; 2) to=1 ;; 3) to=20 ;; 4) to=1 ;; esac
        pts=$(echo "$pts 0" | cct -d 12 +proj=pipeline +step +proj=cart $(ell_args $ell) \
            +step $(helmert $k) +convention=coordinate_frame +step +inv +proj=cart $(ell_args $to) |
            awk '{print $1, $2, $3}')
        ell=$to
    done
    echo "$pts"
}

: > readout.txt
points="55.75 37.6
53.9 27.5
60.1 30.3
43.1 131.9
-33.9 18.4
0.2 9.9"
for mapEll in 1 9 20 6; do
    for system in 3 4 5 6 7 8 9 10; do
        target=$(datum_of $system)
        while read -r lat lon; do
            moved=$(echo "$lon $lat 150" | shift_point $mapEll $(kinds $mapEll $target))
            slon=$(echo "$moved" | awk '{print $1}')
            slat=$(echo "$moved" | awk '{print $2}')
            if [ "$system" -le 5 ]; then
                printf "%s %s %s %s %.10f %.10f\n" $mapEll $system $lat $lon $slat $slon >> readout.txt
                continue
            fi
            ell=$target; [ "$system" = 9 ] && ell=1
            zone=$(awk -v l="$slon" 'BEGIN { z = int(l / 6) + 1; print z }')
            lon0=$(awk -v z="$zone" 'BEGIN { print 6 * z - 3 }')
            k=1; prefix=$zone
            if [ "$system" -ge 9 ]; then k=0.9996; prefix=$((zone + 30)); fi
            echo "$slon $slat 0 0" | cct -d 6 +proj=tmerc $(ell_args $ell) +lon_0=$lon0 +k=$k +x_0=500000 +y_0=0 |
                awk -v e=$mapEll -v s=$system -v la=$lat -v lo=$lon -v p=$prefix \
                    '{printf "%s %s %s %s %.6f %.6f\n", e, s, la, lo, $2, p * 1000000 + $1}' >> readout.txt
        done <<< "$points"
    done
done
