* Vector ROM of the sequel demo ($3000-$3FFF): display subroutines the lists call with VG JSR.
* A VCTR is two words: dy, then Z (3 bits) and dx; positive dy is up. At binary scale 0 one unit
* is about one screen unit (the 4:3 screen is 250 wide, the wide screen 333, both 280 high);
* binary scale 1 halves that, binary scale 2 quarters it.
*
* The words at $33B0, $3424, $3498 and $349E are moves towards the screen's sides: the machine
* rewrites them for the wide screen, so what they place sits near the edge in both modes.

VG_CNTR  EQU   $8000
VG_HALT  EQU   $2000
VG_RTS   EQU   $C000
VG_JSR   EQU   $A000
Z7       EQU   $E000      ; brightest Z in a VCTR's second word
SC_B0    EQU   $7000      ; SCAL binary 0, 1 and 2 at linear scale 0
SC_B1    EQU   $7100
SC_B2    EQU   $7200
ST_BLUE  EQU   $61FF      ; STAT: colour (bit 0 blue, 1 green, 2 red) and intensity
ST_CYAN  EQU   $63FF
ST_WHITE EQU   $67C0

         ORG   $3000
* The game's logo: "DREVANTH" in cyan in a blue frame with blue wings, 15 to 53 screen units
* above the centre (binary scale 1). Called right after a CNTR; leaves its scale and colour set.
* Nothing else in the demo draws blue or cyan while the logo is shown.
LOGO     FDB   SC_B1
         FDB   ST_CYAN
         FDB   44,-184&$1FFF                 ; move to the first letter
         FDB   VG_JSR|(G_44>>1)              ; D
         FDB   VG_JSR|(G_52>>1)              ; R
         FDB   VG_JSR|(G_45>>1)              ; E
         FDB   VG_JSR|(G_56>>1)              ; V
         FDB   VG_JSR|(G_41>>1)              ; A
         FDB   VG_JSR|(G_4E>>1)              ; N
         FDB   VG_JSR|(G_54>>1)              ; T
         FDB   VG_JSR|(G_48>>1)              ; H
         FDB   -14&$1FFF,-400&$1FFF          ; to (-200, 30): the frame's lower left corner
         FDB   ST_BLUE
         FDB   0,Z7|400                      ; frame
         FDB   76,Z7|0
         FDB   0,Z7|(-400&$1FFF)
         FDB   -76&$1FFF,Z7|0
         FDB   38,Z7|(-20&$1FFF)             ; left wing
         FDB   38,Z7|20
         FDB   -76&$1FFF,400                 ; to (200, 30)
         FDB   38,Z7|20                      ; right wing
         FDB   38,Z7|(-20&$1FFF)
         FDB   ST_CYAN
         FDB   -69&$1FFF,-384&$1FFF          ; to (-184, 37)
         FDB   0,Z7|368                      ; underline
         FDB   VG_RTS

* The player's cursor (white): a ring of four strokes with a gap at the centre.
CROSS    FDB   ST_WHITE
         FDB   0,-48&$1FFF
         FDB   0,Z7|32
         FDB   0,32
         FDB   0,Z7|32
         FDB   48,-48&$1FFF
         FDB   -32&$1FFF,Z7|0
         FDB   -32&$1FFF,0
         FDB   -32&$1FFF,Z7|0
         FDB   VG_RTS

* A vertical tick of the screen's side marks (100 to 40 below the centre), then back to the
* centre.
EDGEMARK FDB   -100&$1FFF,0
         FDB   60,Z7|0
         FDB   VG_CNTR
         FDB   VG_RTS

* Left text anchor of the status line (binary scale 0): 122 up, 115 left (wide screen 160);
* leaves binary scale 2 set for the text.
         FILL  $FF,$33A6-*
ANCH_L   FDB   SC_B0                         ; $33A6
         FDB   VG_CNTR                       ; $33A8
         FDB   122,-100&$1FFF                ; $33AA
         FDB   0,-15&$1FFF                   ; $33AE, dx at $33B0 (wide screen: -60)
         FDB   SC_B2                         ; $33B2
         FDB   VG_RTS

* Right text anchor: 122 up, 73 right (wide screen 118), room for four characters.
         FILL  $FF,$341A-*
ANCH_R   FDB   SC_B0                         ; $341A
         FDB   VG_CNTR                       ; $341C
         FDB   122,58                        ; $341E
         FDB   0,15                          ; $3422, dx at $3424 (wide screen: 60)
         FDB   SC_B2                         ; $3426
         FDB   VG_RTS

* Side marks: a tick at each side, 120 from the centre (wide screen 164). Colour: the caller's.
         FILL  $FF,$348E-*
EDGES    FDB   SC_B0                         ; $348E
         FDB   VG_CNTR                       ; $3490
         FDB   0,-76&$1FFF                   ; $3492
         FDB   0,-44&$1FFF                   ; $3496, dx at $3498 (wide screen: -88)
         FDB   VG_JSR|(EDGEMARK>>1)          ; $349A
         FDB   0,44                          ; $349C, dx at $349E (wide screen: 88)
         FDB   0,76                          ; $34A0
         FDB   VG_JSR|(EDGEMARK>>1)          ; $34A4
         FDB   VG_RTS

         FILL  $FF,$3600-*
         INCLUDE ../corvane/font.asm
         FILL  $FF,$4000-*
