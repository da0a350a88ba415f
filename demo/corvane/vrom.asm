* Vector ROM ($3000-$3FFF): display subroutines the main program's lists call with VG JSR.
* Scale: the lists position things at binary scale 2 (4 units per screen unit); the screen is
* 500 units to each side in 4:3 and 667 in wide screen, 560 up and down.
*
* The words marked "screen width" are rewritten by the machine when the display switches
* between 4:3 and wide screen, so these anchors follow the screen's edges.

VG_CNTR  EQU   $8000
VG_HALT  EQU   $2000
VG_RTS   EQU   $C000
VG_JSR   EQU   $A000
Z7       EQU   $E000      ; brightest Z in a VCTR's second word

         ORG   $3000
* The game's logo: "CORVANE" in cyan inside a blue frame, 22 to 62 screen units above the
* centre. Called right after a CNTR; leaves its own scale and colour set.
LOGO     FDB   $7100             ; SCAL binary 1 (2 units per screen unit)
         FDB   $63FF             ; STAT cyan, full intensity
         FDB   $003C,$1F60       ; move to (-160, +60)
         FDB   VG_JSR|(G_43>>1)  ; C
         FDB   VG_JSR|(G_4F>>1)  ; O
         FDB   VG_JSR|(G_52>>1)  ; R
         FDB   VG_JSR|(G_56>>1)  ; V
         FDB   VG_JSR|(G_41>>1)  ; A
         FDB   VG_JSR|(G_4E>>1)  ; N
         FDB   VG_JSR|(G_45>>1)  ; E
         FDB   $1FF0,$1EA0       ; move to (-176, +44): the frame's lower left corner
         FDB   $61FF             ; STAT blue
         FDB   $0000,Z7|$0160    ; frame: right 352
         FDB   $0050,Z7|$0000    ; up 80
         FDB   $0000,Z7|$1EA0    ; left 352
         FDB   $1FB0,Z7|$0000    ; down 80
         FDB   $1FF8,$0024       ; move to (-140, +36)
         FDB   $63FF             ; STAT cyan
         FDB   $0000,Z7|$0118    ; underline 280
         FDB   VG_RTS

* Top-left and top-right text anchors of the status line (screen width).
         FILL  $FF,$33E4-*
HUD_L    FDB   VG_CNTR           ; $33E4
         FDB   $01F4             ; $33E6  up 500
         FDB   $1E68             ; $33E8  left 408 (wide screen: 578)
         FDB   VG_RTS            ; $33EA
         FILL  $FF,$33F4-*
HUD_R    FDB   VG_CNTR           ; $33F4
         FDB   $01F4             ; $33F6  up 500
         FDB   $0180             ; $33F8  right 384 (wide screen: 554)
         FDB   VG_RTS            ; $33FA

* The four corner marks of the screen (screen width); white, set by the caller.
         FILL  $FF,$3418-*
CORN_TR  FDB   VG_CNTR           ; $3418
         FDB   $0208             ; $341A  up 520
         FDB   $01E0             ; $341C  right 480 (wide screen: 650)
         FDB   $0000,Z7|$1FE0    ; arm to the left
         FDB   $0000,$0020
         FDB   $1FE0,Z7|$0000    ; arm downwards
         FDB   VG_RTS
         FILL  $FF,$34B2-*
CORN_BR  FDB   VG_CNTR           ; $34B2
         FDB   $1DF8             ; $34B4  down 520
         FDB   $01E0             ; $34B6  right 480 (wide screen: 650)
         FDB   $0000,Z7|$1FE0
         FDB   $0000,$0020
         FDB   $0020,Z7|$0000    ; arm upwards
         FDB   VG_RTS
         FILL  $FF,$35CA-*
CORN_TL  FDB   VG_CNTR           ; $35CA
         FDB   $0208             ; $35CC  up 520
         FDB   $1E20             ; $35CE  left 480 (wide screen: 650)
         FDB   $0000,Z7|$0020    ; arm to the right
         FDB   $0000,$1FE0
         FDB   $1FE0,Z7|$0000
         FDB   VG_RTS
         FILL  $FF,$3664-*
CORN_BL  FDB   VG_CNTR           ; $3664
         FDB   $1DF8             ; $3666  down 520
         FDB   $1E20             ; $3668  left 480 (wide screen: 650)
         FDB   $0000,Z7|$0020
         FDB   $0000,$1FE0
         FDB   $0020,Z7|$0000
         FDB   VG_RTS

* All four corners in white.
CORNERS  FDB   $7200             ; SCAL binary 2
         FDB   $67C0             ; STAT white
         FDB   VG_JSR|(CORN_TL>>1)
         FDB   VG_JSR|(CORN_TR>>1)
         FDB   VG_JSR|(CORN_BL>>1)
         FDB   VG_JSR|(CORN_BR>>1)
         FDB   VG_RTS

* Crosshair at the centre, white.
CROSS    FDB   VG_CNTR
         FDB   $67FF
         FDB   $0000,$1FE0       ; (-32, 0)
         FDB   $0000,Z7|$0014
         FDB   $0000,$0018
         FDB   $0000,Z7|$0014    ; to (+32, 0)
         FDB   $0020,$1FE0       ; (0, +32)
         FDB   $1FEC,Z7|$0000
         FDB   $1FE8,$0000
         FDB   $1FEC,Z7|$0000    ; to (0, -32)
         FDB   VG_RTS

         FILL  $FF,$3700-*
         INCLUDE font.asm
         FILL  $FF,$4000-*
