* Corvane demo: the second bank of the main program's window $6000-$7FFF (selected by bit 7 of
* the output latch $4684). The fixed ROM calls these routines through B1TAB with the bank
* switched in. DP is $48 on entry; the clamp limits and the culling test follow the screen width.

         INCLUDE board.inc
         SETDP $48

         ORG   $6000
         FCC   "CV83"
         FCB   1

* Clamps the projected points of the pylons: B entries of 16 bytes at X, x to -534..534 and
* y to -532..728 (binary scale 2: just past the 4:3 screen).
         FILL  $FF,$6978-*
CLAMPF   PSHS  B
         LDD   ,X
         CMPD  #534
         BLE   CF1
         LDD   #534
         STD   ,X
         BRA   CF2
CF1      CMPD  #-534
         BGE   CF2
         LDD   #-534
         STD   ,X
CF2      LDD   2,X
         CMPD  #728
         BLE   CF3
         LDD   #728
         STD   2,X
         BRA   CF4
CF3      CMPD  #-532
         BGE   CF4
         LDD   #-532
         STD   2,X
CF4      LEAX  16,X
         PULS  B
         DECB
         BNE   CLAMPF
         RTS

* The same for the attract model drawn at binary scale 3: x to -1022..1022, y to -1020..1216.
         FILL  $FF,$6A0C-*
CLAMPN   PSHS  B
         LDD   ,X
         CMPD  #1022
         BLE   CN1
         LDD   #1022
         STD   ,X
         BRA   CN2
CN1      CMPD  #-1022
         BGE   CN2
         LDD   #-1022
         STD   ,X
CN2      LDD   2,X
         CMPD  #1216
         BLE   CN3
         LDD   #1216
         STD   2,X
         BRA   CN4
CN3      CMPD  #-1020
         BGE   CN4
         LDD   #-1020
         STD   2,X
CN4      LEAX  16,X
         PULS  B
         DECB
         BNE   CLAMPN
         RTS

* Culling: D = |x| - depth/2 (negative: inside the view). The wide screen doubles depth/2.
         FILL  $FF,$7D9A-*
CULLA    LDD   MB_AX
         SUBD  MB_ZH
         RTS

         FILL  $FF,$7EAF-*
CULLB    LDD   MB_AX
         SUBD  MB_ZH
         RTS

         FILL  $FF,$8000-*
