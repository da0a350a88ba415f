* Sequel demo, bank 2 of the window $8000-$9FFF: a second copy of the ROM-set trampoline (the
* game start runs the alternate set from here) and the attract model's points and path, which
* the alternate set reads with this bank selected.

         INCLUDE drv.inc
         SETDP DPAGE

         ORG   BANKTAB
         FDB   ALTGO

ALTGO
         INCLUDE altcall.inc

* The model: an octahedron, 90 high and 140 across.
         FILL  $FF,B2_MODEL-*
         FDB   MPOINTS,MPATH
         FCB   6
MPOINTS  FDB   0,90,0, 70,0,0, 0,0,70, -70,0,0, 0,0,-70, 0,-90,0
* Path: point number, $80 added for a move to it, $FF ends.
MPATH    FCB   $80,1,5,3,0,2,5,4,0,$81,2,3,4,1,$FF

         FILL  $FF,$A000-*
