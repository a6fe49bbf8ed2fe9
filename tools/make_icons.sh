#!/usr/bin/env bash
# Regenerates the tool icons in src/app/Resources/ (committed; run only to change them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
g++ -std=c++20 -fPIC "$root/tools/make_icons.cpp" -o "$tmp/make_icons" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$tmp/make_icons" "$root/src/app/Resources" \
  15.png=km 9.png=IMG Angle.png=Az Array1.png=Tpl BAGET_180.png=1:1 Drag.png=Doc Line.png=Ln Maket.png=Zn \
  SXF.png=SXF Uklon.png=Sl add-user-small.png=Net addPU.png=PU add_map.png=+M add_matr.png=+H \
  add_rastr.png=+R add_user_map.png=+U brush.png=Br buf_zone.png=Buf copy.png=Cp csv_text.png=Sv \
  cut.png=Del divide.png=Div document_edit.png=Ed drag_cursor.png=i? editMap.png=Ed exit.png=Ex \
  filtration.png=Flt find.png=F form_mtr.png=Mtr group1.png=Grp h_point.png=Id height.png=H \
  layer.png=L layers_1.png=LM linguist-phrasebookopen.png=? lupa.png=Fn map.png=Rt map1.png=Mk \
  map_edit.png=Pl move.png=Pt move_zone.png=Mv navig.png=Nav new.png=New newObj.png=Sp \
  newObjMet.png=X newRect.png=Fr open_doc.png=Doc open_map.png=Map open_rastr.png=Img \
  open_user_map.png=UM paste.png=Pa photos_alt.png=Reg print.png=Pr profile.png=Pf \
  profile_obj.png=PO protocol.png=Log quickReg0.png=QE region.PNG=RI replacePart.png=Rp \
  rotate.png=Rot ruler.png=D ruler1_4607.png=Len ruler_obj.png=DO ruler_point.png=DP save.png=S \
  scale.png=Sc semantic.png=Sem setcoordsys.png=XY setting_p.png=Set smooth.png=Sm square.png=A \
  text.png=T tree_diagramm_delete.png=Del tree_diagramm_move.png=Rot tree_diagramm_new.png=Kb \
  undo.png=Un ungroup.png=UG unite.png=U unite2.png=U2 zoom.png=Zm zoomin.png=+ zoomout.png=- \
  maps_alt.png=CS 3dObj.png=3D
QT_QPA_PLATFORM=offscreen "$tmp/make_icons" "$root/src/app" karta.png=ТВ
rm -rf "$tmp"
