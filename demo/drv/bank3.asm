* Sequel demo, bank 3 of the window $8000-$9FFF (the bank shown after every reset): the ground
* lines, called through BKCALL from either set with DP = DPAGE and Y the display list pointer.
*
* Each line is a record of four words: dy from the centre, the left and the right end (signed,
* binary scale 0: about one unit a screen unit) and its STAT word. The machine widens the end
* pairs at $96B9, $96C1, $96D9 (60 each way) and $96C9, $96E1 (88 each way) for the wide screen;
* a pair of zeros (the spare record at $96CF) draws nothing and stays as it is.

         INCLUDE drv.inc
         INCLUDE vrom.asm
         SETDP DPAGE

         ORG   BANKTAB
         FDB   GRID

GRID     LDD   #SC_B0
         STD   ,Y++
         LDU   #GLINES
@line    LDD   ,U
         CMPD  #$7FFF
         BEQ   @done
         LDD   2,U
         ORA   4,U               ; both ends zero: no line
         ORB   5,U
         CMPD  #0
         BEQ   @next
         LDD   6,U
         STD   ,Y++
         LDD   #VG_CNTR
         STD   ,Y++
         LDD   ,U
         ANDA  #$1F
         STD   ,Y++
         LDD   2,U               ; move to the left end
         ANDA  #$1F
         STD   ,Y++
         CLRA
         CLRB
         STD   ,Y++
         LDD   4,U               ; draw to the right end
         SUBD  2,U
         ANDA  #$1F
         ORA   #$E0
         STD   ,Y++
@next    LEAU  8,U
         BRA   @line
@done    RTS

         FILL  $FF,$96B7-*
GLINES   FDB   -70&$1FFF,-105,105,$62A0      ; ends at $96B9, $96BB
         FDB   -82&$1FFF,-105,105,$6290      ; $96C1
         FDB   -96&$1FFF,-77,77,$6280        ; $96C9 (88 each way)
         FDB   0,0,0,$6200                   ; $96D1: spare
         FDB   -112&$1FFF,-105,105,$6270     ; $96D9
         FDB   -130&$1FFF,-77,77,$6260       ; $96E1 (88 each way)
         FDB   $7FFF

         FILL  $FF,$A000-*
