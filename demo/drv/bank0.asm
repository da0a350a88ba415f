* Sequel demo, bank 0 of the window $8000-$9FFF: the logo. Called through BKCALL from either set
* with DP = DPAGE and Y the display list pointer.

         INCLUDE drv.inc
         INCLUDE vrom.asm
         SETDP DPAGE

         ORG   BANKTAB
         FDB   LOGOX

* The logo from the centre; it sets its own scale and colours (blue and cyan, nothing else on
* the attract screen uses them).
LOGOX    LDD   #VG_CNTR
         STD   ,Y++
         LDD   #VG_JSR|(LOGO>>1)
         STD   ,Y++
         RTS

         FILL  $FF,$A000-*
