* Corvane demo: main-board program (our own, free). Assembled with m6809-asm into the main
* image; the second bank of $6000-$7FFF comes from bank1.asm.
*
* Fixed places the machine relies on:
*   $F261 RESET   reset routine            $EF56 IRQ     interrupt routine (checks the pushed pc)
*   $6005 FWAIT   frame wait; $602F is the point where the wait is over (per-pass hook)
*   $6036 MAIN    main loop: dispatches through PHTAB ($6044, 61 words) on PHASE ($4841)
*   $6164, $7A7C  revision bytes (data), $EB54 horizon width (screen width word)
*   $761D, $76D3, $AEBD and the second-bank routines: code whose constants follow the screen width
*
* DP is $48 everywhere except inside IRQ before it loads DP.

         INCLUDE board.inc
         INCLUDE vrom.asm

         SETDP $48

* ==== the banked window, first bank ==========================================================
         ORG   $6000
         FCC   "CV83"
         FCB   0

* Frame wait: kick the watchdog, wait until four IRQ periods have passed since the last pass,
* count the pass, then do the work every pass shares.
FWAIT    STA   WDOG
FW1      LDA   <IRQCNT
         SUBA  <LASTIRQ
         CMPA  #4
         BLO   FW1
         LDA   <IRQCNT
         STA   <LASTIRQ
         LDD   <PASSES
         ADDD  #1
         STD   <PASSES
         FILL  $12,$602F-*       ; NOPs up to the per-pass point
         JSR   FRAMEWRK          ; $602F
         RTS
PHSWI    SWI                     ; phase byte out of range
MLOOP    BSR   FWAIT
MAIN     LDB   <PHASE            ; $6036
         CMPB  #61
         BHS   PHSWI
         LDX   #PHTAB
         ASLB
         JSR   [B,X]
         BRA   MLOOP
PHTAB    FDB   PH_BOOT,PH_ATTR,PH_START,PH_PLAY,PH_OVER                 ; $6044
         FDB   PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD   ; 5-12
         FDB   PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD   ; 13-20
         FDB   PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD   ; 21-28
         FDB   PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD   ; 29-36
         FDB   PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD   ; 37-44
         FDB   PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD   ; 45-52
         FDB   PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD,PH_BAD   ; 53-60
PHTABEND

* Revision mark: read as data ($B0 in revision 2, $B1 in revision 1).
         FILL  $FF,$6164-*
REVMARK  FCB   $B0

* Status line of the play screen: score at the top left, seconds left at the top right.
         FILL  $FF,$761D-*
HUD1     LDD   #$7200            ; SCAL binary 2
         STD   ,Y++
         LDD   #$66E0            ; STAT yellow
         STD   ,Y++
         LDD   #VG_CNTR
         STD   ,Y++
         LDD   #$01A4            ; up 420
         STD   ,Y++
         LDD   #$1E20            ; left 480 (screen width)
         STD   ,Y++
         LDX   #TXSCORE
         JSR   VTEXT
         LDD   #VG_CNTR
         STD   ,Y++
         LDD   #$0164            ; up 356
         STD   ,Y++
         LDD   #$1E50            ; left 432 (screen width)
         STD   ,Y++
         LDX   #SCORE
         LDB   #3
         JSR   VBCD
         LDD   #VG_CNTR
         STD   ,Y++
         LDD   #$01A4            ; up 420
         STD   ,Y++
         LDD   #$0138            ; right 312 (screen width)
         STD   ,Y++
         LDX   #TXTIME
         JSR   VTEXT
         LDX   #TIMELEFT
         LDB   #1
         JMP   VBCD

* Time bar at the bottom right, shrinking to the left.
         FILL  $FF,$76D3-*
HUD2     LDD   #$62C0            ; STAT green
         STD   ,Y++
         LDD   #VG_CNTR
         STD   ,Y++
         LDD   #$1E0C            ; down 500
         STD   ,Y++
         LDD   #$0168            ; right 360 (screen width)
         STD   ,Y++
         LDB   <TIMEBIN
         CLRA
         ASLB
         ROLA
         ASLB
         ROLA
         COMA
         COMB
         ADDD  #1
         TFR   D,X               ; dx = -4 x seconds
         LDA   #$E0
         STA   <VZ
         CLRA
         CLRB
         JMP   VVEC

         FILL  $FF,$7A7C-*
REVMARK2 FCB   $9D               ; revision byte (data, never executed)

* ==== fixed ROM ================================================================================
         ORG   $8000
* Second-bank routines, called through this table (fixed place: $8000).
B1TAB    FDB   B1_CLAMPF,B1_CLAMPN,B1_CULLA,B1_CULLB

* Everything a pass does before its phase routine.
FRAMEWRK JSR   READIN
         JSR   SNDPUMP
         LDA   THEMEREQ
         CMPA  #$55
         BNE   FWK9
         TST   <THEMEON
         BNE   FWK9
         INC   <THEMEON
         LDA   #5
         JSR   SNDQUE
FWK9     RTS

* Inputs: coins (edges, one credit each, at most 9), triggers (edges), thumbs, yoke.
READIN   LDA   IN0
         STA   <IN0NOW
         COMA
         ANDA  <IN0PREV          ; newly pressed (active low)
         STA   <TMP0
         LDB   <IN0NOW
         STB   <IN0PREV
         ANDA  #$07
         BEQ   RIN3
RIN1     LSRA
         BCC   RIN2
         LDB   <CREDITS
         CMPB  #9
         BHS   RIN2
         INC   <CREDITS
RIN2     TSTA
         BNE   RIN1
         LDA   #1                ; coin sound
         JSR   SNDQUE
RIN3     LDA   <TMP0
         ANDA  #$C0
         STA   <FIRENEW
         LDA   IN1
         COMA
         ANDA  #$30
         STA   <THUMB
         STA   ADCPITCH
         LDA   ADC
         STA   <PITCH
         STA   ADCYAW
         LDA   ADC
         STA   <YAW
         RTS

* Sound commands: SNDQUE appends A to the queue (dropped when full); SNDPUMP hands one
* command a pass to the sound board when its latch is free.
SNDQUE   LDB   <SQTAIL
         LDX   #SNDQ
         STA   B,X
         INCB
         ANDB  #7
         CMPB  <SQHEAD
         BEQ   SQ9
         STB   <SQTAIL
SQ9      RTS

SNDPUMP  LDB   <SQHEAD
         CMPB  <SQTAIL
         BEQ   SP9
         LDA   SNDSTAT
         BMI   SP9
         LDX   #SNDQ
         LDA   B,X
         STA   SNDLATCH
         INCB
         ANDB  #7
         STB   <SQHEAD
SP9      RTS

* ---- display list helpers: Y is the list pointer ----------------------------------------------
* Waits (a bounded time) for the vector generator to halt, then starts a list at 0.
LISTBEG  LDX   #3000
LB1      LDA   IN1
         BITA  #$40
         BNE   LB2
         LEAX  -1,X
         BNE   LB1
LB2      LDY   #$0000
         RTS

* Ends the list and starts the vector generator on it.
LISTEND  LDD   #VG_HALT
         STD   ,Y++
         STA   VGGO
         RTS

* VCTR with D = dy, X = dx and VZ the Z bits.
VVEC     ANDA  #$1F
         STD   ,Y++
         TFR   X,D
         ANDA  #$1F
         ORA   <VZ
         STD   ,Y++
         RTS

* CNTR and a move to (X, D).
VPOS     PSHS  D
         LDD   #VG_CNTR
         STD   ,Y++
         PULS  D
         CLR   <VZ
         JMP   VVEC

* Text at X (ends with 0): one glyph call per character.
VTEXT    PSHS  U
         LDU   #FONT_TAB
VT0      LDB   ,X+
         BEQ   VT9
         SUBB  #$20
         CMPB  #$3A
         BLS   VT1
         CLRB
VT1      ASLB
         LDD   B,U
         STD   ,Y++
         BRA   VT0
VT9      PULS  U,PC

* B bytes of BCD at X, two digits each.
VBCD     PSHS  B
VB1      LDA   ,X
         LSRA
         LSRA
         LSRA
         LSRA
         BSR   VDIG
         LDA   ,X+
         ANDA  #$0F
         BSR   VDIG
         DEC   ,S
         BNE   VB1
         PULS  B,PC

VDIG     PSHS  U
         ADDA  #$10
         ASLA
         LDU   #FONT_TAB
         LDD   A,U
         STD   ,Y++
         PULS  U,PC

* Positioned text from a record at U: dy, dx (binary scale 2), STAT word, SCAL word, text, 0.
TEXTAT   LDD   #$7200
         STD   ,Y++
         LDD   ,U
         LDX   2,U
         JSR   VPOS
         LDD   4,U
         STD   ,Y++
         LDD   6,U
         STD   ,Y++
         LEAX  8,U
         JMP   VTEXT

* A VG JSR to the vector ROM routine whose JSR word is in D.
VCALL    STD   ,Y++
         RTS

* ---- second-bank calls ------------------------------------------------------------------------
B1ON     LDA   #$80
         STA   BANKSEL
         RTS
B1OFF    PSHS  A
         CLRA
         STA   BANKSEL
         PULS  A,PC

CLAMPF   PSHS  B
         BSR   B1ON
         PULS  B
         JSR   [B1TAB]
         BRA   B1OFF
CLAMPN   PSHS  B
         BSR   B1ON
         PULS  B
         JSR   [B1TAB+2]
         BRA   B1OFF
CULLA    BSR   B1ON
         JSR   [B1TAB+4]
         BRA   B1OFF
CULLB    BSR   B1ON
         JSR   [B1TAB+6]
         BRA   B1OFF

* ---- 3-D: mathbox transform and perspective ---------------------------------------------------
* Rotation about the vertical axis by the angle in A into the mathbox matrix, and the constants.
SETMAT   LDX   #SINTAB
         TFR   A,B
         CLRA
         ASLB
         ROLA
         LEAX  D,X
         LDD   ,X                ; sin
         STD   MB_M+16
         COMA
         COMB
         ADDD  #1
         STD   MB_M+4            ; -sin
         LDD   128,X             ; cos
         STD   MB_M
         STD   MB_M+20
         CLRA
         CLRB
         STD   MB_M+2
         STD   MB_M+8
         STD   MB_M+12
         STD   MB_M+18
         STD   MB_T
         STD   MB_T+2
         STD   MB_T+4
         STD   MB_ZERO
         LDD   #$4000
         STD   MB_M+10
         LDD   #$2000
         STD   MB_HALF
         RTS

* Point = (RELX, RELY, RELZ) + the offset at U; runs VIEW: MB_R = M x point, MB_ZH = depth / 2.
XFORM    LDD   <RELX
         ADDD  ,U
         STD   MB_V
         LDD   <RELY
         ADDD  2,U
         STD   MB_V+2
         LDD   <RELZ
         ADDD  4,U
         STD   MB_V+4
MBRUN    CLRA
         STA   MBMAHI
         LDA   #MB_MA
         STA   MBMALO
         LDA   #MB_VIEW
         STA   MBSTART
MBW      LDA   IN1               ; wait while the mathbox runs
         BMI   MBW
         RTS

* Projects MB_R into the 16-byte entry at X (x, y, depth). C = 1 when it cannot.
PROJ1    LDD   MB_R+4
         CMPD  #64
         BLT   PJBAD
         STD   4,X
         LDD   MB_R
         BSR   PDIV
         BCS   PJBAD
         STD   ,X
         LDD   MB_R+2
         BSR   PDIV
         BCS   PJBAD
         STD   2,X
         ANDCC #$FE
         RTS
PJBAD    ORCC  #$01
         RTS

* D = value x 1024 / depth (depth in MB_R+4), through the hardware divider; C = 1 if too wide.
PDIV     STA   <TMP0
         BPL   PD1
         COMA
         COMB
         ADDD  #1
PD1      STD   <TMP2
         LDD   MB_R+4
         ASLB
         ROLA
         CMPD  <TMP2
         BLS   PDBAD
         LDD   <TMP2
         STD   MBDVD
         LDD   MB_R+4
         STD   MBDVS
         LDD   MBQUOT
         LSRA
         RORB
         LSRA
         RORB
         LSRA
         RORB
         LSRA
         RORB
         TST   <TMP0
         BPL   PD2
         COMA
         COMB
         ADDD  #1
PD2      ANDCC #$FE
         RTS
PDBAD    ORCC  #$01
         RTS

* Draws a path through the projected points: X = path (point index, $80 = move to it, $FF end).
DRAWPATH LDD   #VG_CNTR
         STD   ,Y++
         CLRA
         CLRB
         STD   <PREVX
         STD   <PREVY
         STX   <PATHP
DR1      LDX   <PATHP
         LDB   ,X+
         STX   <PATHP
         CMPB  #$FF
         BEQ   DR9
         LDA   #$E0
         BITB  #$80
         BEQ   DR2
         CLRA
DR2      STA   <VZ
         ANDB  #$7F
         LDA   #16
         MUL
         ADDD  #PROJ
         TFR   D,U
         LDD   ,U
         SUBD  <PREVX
         STD   <TMP4
         LDD   ,U
         STD   <PREVX
         LDD   2,U
         SUBD  <PREVY
         STD   <TMP6
         LDD   2,U
         STD   <PREVY
         LDX   <TMP4
         LDD   <TMP6
         JSR   VVEC
         BRA   DR1
DR9      RTS

* D = the low 12 bits of D as a signed number (positions wrap every 4096 units).
WRAP12   ANDA  #$0F
         BITA  #$08
         BEQ   WR1
         ORA   #$F0
WR1      RTS

* ---- phases ------------------------------------------------------------------------------------
PH_BAD   CLR   <PHASE
         RTS

PH_BOOT  LDA   #1
         STA   <PHASE
         CLRA
         CLRB
         STD   <PHTIMER
         JMP   PH_ATTR

* Attract: logo, turning model, high scores, coin prompt. A trigger with a credit starts a game.
PH_ATTR  JSR   LISTBEG
         LDD   #VG_JSR|(CORNERS>>1)
         JSR   VCALL
         LDD   #$66E0            ; STAT yellow
         STD   ,Y++
         LDD   #VG_JSR|(HUD_L>>1)
         JSR   VCALL
         LDX   #TXHI
         JSR   VTEXT
         LDX   #HISCORE
         LDB   #3
         JSR   VBCD
         LDD   #$64E0            ; STAT red
         STD   ,Y++
         LDD   #VG_JSR|(HUD_R>>1)
         JSR   VCALL
         LDX   #TXCR
         JSR   VTEXT
         LDA   <CREDITS
         JSR   VDIG
         LDD   #VG_CNTR
         STD   ,Y++
         LDD   #VG_JSR|(LOGO>>1)
         JSR   VCALL
         JSR   MODEL
         JSR   HITABLE
         LDA   <PASSES+1
         BITA  #$20
         BEQ   PA2
         LDU   #TPCOIN
         TST   <CREDITS
         BEQ   PA1
         LDU   #TPFIRE
PA1      JSR   TEXTAT
PA2      LDU   #TPCRED
         JSR   TEXTAT
         LDA   <CREDITS
         JSR   VDIG
         LDU   #TPREV
         JSR   TEXTAT
         LDA   REVMARK
         SUBA  #$B0
         NEGA
         ADDA  #2                ; 2 for $B0, 1 for $B1
         JSR   VDIG
         JSR   LISTEND
         TST   <FIRENEW
         BEQ   PA9
         TST   <CREDITS
         BEQ   PA9
         DEC   <CREDITS
         LDA   #2
         STA   <PHASE
PA9      RTS

* The attract model: a cube turning about the vertical axis, 700 units ahead, below the eye.
MODEL    LDA   <CUBEANG
         ADDA  #2
         STA   <CUBEANG
         JSR   SETMAT
         JSR   TILT
         CLRA
         CLRB
         STD   <RELX
         STD   <RELY
         STD   <RELZ
         LDU   #CUBEPTS
         LDX   #PROJ
         LDA   #8
         STA   <NVERT
MD1      JSR   XFORM
         LDD   MB_R+4
         ADDD  #700
         STD   MB_R+4
         LDD   MB_R+2
         SUBD  #110
         STD   MB_R+2
         LDD   MB_R              ; the model is culled like a pylon (it always passes)
         BPL   MD2
         COMA
         COMB
         ADDD  #1
MD2      STD   MB_AX
         LDD   MB_R+4
         ASRA
         RORB
         STD   MB_ZH
         JSR   CULLB
         TSTA
         BPL   MD9
         JSR   PROJ1
         BCS   MD9
         LEAU  6,U
         LEAX  16,X
         DEC   <NVERT
         BNE   MD1
         LDX   #PROJ
         LDB   #8
         JSR   CLAMPN
         LDD   #$7300            ; SCAL binary 3
         STD   ,Y++
         LDD   #$62FF            ; STAT green
         STD   ,Y++
         LDX   #CUBEPATH
         JMP   DRAWPATH
MD9      RTS

* Tilts the turn matrix in the mathbox down by 20 degrees: M = Rx x Ry, one column of M per run
* of the VIEW microprogram (Rx as its matrix, a column of Ry as its point).
TILT     LDX   #MB_M
         LDU   #RYR
         LDD   ,X
         STD   ,U
         LDD   2,X
         STD   2,U
         LDD   4,X
         STD   4,U
         LDD   8,X
         STD   6,U
         LDD   10,X
         STD   8,U
         LDD   12,X
         STD   10,U
         LDD   16,X
         STD   12,U
         LDD   18,X
         STD   14,U
         LDD   20,X
         STD   16,U
         LDX   #RXROWS
         LDU   #MB_M
TL0      LDD   ,X++
         STD   ,U++
         CMPX  #RXROWS+24
         BNE   TL0
         LDX   #RYR
         LDU   #MCOL
TL1      LDD   ,X
         STD   MB_V
         LDD   6,X
         STD   MB_V+2
         LDD   12,X
         STD   MB_V+4
         PSHS  X,U
         JSR   MBRUN
         PULS  X,U
         LDD   MB_R
         STD   ,U
         LDD   MB_R+2
         STD   2,U
         LDD   MB_R+4
         STD   4,U
         LEAX  2,X
         LEAU  6,U
         CMPU  #MCOL+18
         BNE   TL1
         LDX   #MCOL
         LDU   #MB_M
         LDD   ,X
         STD   ,U
         LDD   6,X
         STD   2,U
         LDD   12,X
         STD   4,U
         LDD   2,X
         STD   8,U
         LDD   8,X
         STD   10,U
         LDD   14,X
         STD   12,U
         LDD   4,X
         STD   16,U
         LDD   10,X
         STD   18,U
         LDD   16,X
         STD   20,U
         RTS

* High-score table, three lines.
HITABLE  LDX   #HISCORE
         LDU   #TPHI1
         CLR   <TMP1
HT1      PSHS  X
         JSR   TEXTAT
         PULS  X
         LDB   #3
         JSR   VBCD
         LDA   <TMP1
         INCA
         STA   <TMP1
         CMPA   <NEWHI
         BNE   HT2
         PSHS  X
         LDX   #TXNEW
         JSR   VTEXT
         PULS  X
HT2      LEAU  11,U
         LDA   <TMP1
         CMPA  #3
         BLO   HT1
         RTS

* Game start: reset the player and the field, announce it.
PH_START CLRA
         CLRB
         STD   SCORE
         STA   SCORE+2
         STD   <CAMX
         STD   <CAMZ
         STA   <HDG
         STA   <SECTICK
         STA   <SHOTT
         STA   <NEWHI
         LDD   #150
         STD   <CAMY
         LDA   #$60
         STA   <TIMELEFT
         LDA   #60
         STA   <TIMEBIN
         LDX   #PYINIT
         LDU   #PYLONS
PS1      LDD   ,X++
         STD   ,U++
         CMPX  #PYINIT+4*NPYLONS
         BNE   PS1
         LDX   #MTINIT
         LDU   #MTNX
PS2      LDD   ,X++
         STD   ,U++
         CMPX  #MTINIT+12
         BNE   PS2
         LDA   #2                ; start tune
         JSR   SNDQUE
         LDA   #6                ; "ready pilot"
         JSR   SNDQUE
         LDA   #3
         STA   <PHASE
         JMP   PH_PLAY

* Play: fly over the field of pylons, shoot them before the time runs out.
PH_PLAY  JSR   STEER
         JSR   LISTBEG
         LDD   #VG_JSR|(CORNERS>>1)
         JSR   VCALL
         JSR   HORIZON
         JSR   PYLONSD
         LDD   #$7200
         STD   ,Y++
         LDD   #VG_JSR|(CROSS>>1)
         JSR   VCALL
         JSR   SHOTS
         JSR   HUD1
         JSR   HUD2
         JSR   LISTEND
         JSR   FIRE
         INC   <SECTICK
         LDA   <SECTICK
         CMPA  #60
         BLO   PP9
         CLR   <SECTICK
         LDA   <TIMELEFT
         ADDA  #$99              ; one second less, in BCD
         DAA
         STA   <TIMELEFT
         DEC   <TIMEBIN
         BNE   PP9
         LDA   #4
         STA   <PHASE
         CLRA
         CLRB
         STD   <PHTIMER
         LDA   #7                ; game over tune
         JSR   SNDQUE
PP9      RTS

* Yoke: yaw turns, pitch climbs and dives; the thumbs go faster. The camera moves forward.
STEER    LDA   <YAW
         SUBA  #$80
         ASRA
         ASRA
         ASRA
         ASRA
         STA   <DHDG
         ADDA  <HDG
         STA   <HDG
         LDA   <PITCH
         SUBA  #$80
         ASRA
         ASRA
         ASRA
         ASRA
         TFR   A,B
         SEX
         ADDD  <CAMY
         CMPD  #40
         BGE   ST1
         LDD   #40
ST1      CMPD  #400
         BLE   ST2
         LDD   #400
ST2      STD   <CAMY
         LDX   #SINTAB
         LDB   <HDG
         CLRA
         ASLB
         ROLA
         LEAX  D,X
         LDD   ,X                ; sin: x speed
         BSR   SPEED
         ADDD  <CAMX
         STD   <CAMX
         LDD   128,X             ; cos: z speed
         BSR   SPEED
         ADDD  <CAMZ
         STD   <CAMZ
* the horizon peaks scroll against the turn, 21 units per heading step
         LDA   <DHDG
         BPL   ST3
         NEGA
ST3      LDB   #21
         MUL
         TST   <DHDG
         BMI   ST4
         COMA
         COMB
         ADDD  #1
ST4      STD   <TMP4
         LDX   #MTNX
ST5      LDD   ,X
         ADDD  <TMP4
         STD   ,X++
         CMPX  #MTNX+12
         BNE   ST5
         LDX   #MTNX
         JSR   WRAPX
         LDX   #MTNX+4
         JSR   WRAPX
         LDX   #MTNX+8
         JMP   WRAPX

* D (1.14) -> D / 1024 (or / 512 with a thumb held), signed.
SPEED    TFR   A,B
         SEX
         TST   <THUMB
         BNE   SPD1
         ASRA
         RORB
SPD1     ASRA
         RORB
         RTS

* Horizon line (its half width at binary scale 1 is the screen-width word HORIZW: past the edge
* of either screen) and the peaks above it.
HORIZON  LDD   #$7100
         STD   ,Y++
         LDD   #$62A0            ; STAT green
         STD   ,Y++
         LDD   HORIZW
         COMA
         COMB
         ADDD  #1
         TFR   D,X
         CLRA
         CLRB
         JSR   VPOS
         LDD   HORIZW
         ASLB
         ROLA
         TFR   D,X
         LDA   #$E0
         STA   <VZ
         CLRA
         CLRB
         JSR   VVEC
         LDD   #$715D            ; SCAL binary 1, linear 93: 395 units to the 4:3 edge
         STD   ,Y++
         LDX   #MTNX
HZ1      PSHS  X
         LDX   ,X
         LEAX  -40,X
         CLRA
         CLRB
         JSR   VPOS
         LDX   #PEAK
         JSR   VPATH
         PULS  X
         LEAX  2,X
         CMPX  #MTNX+12
         BNE   HZ1
         RTS

* Relative drawn strokes from a list at X: dx, dy words, ended by $7FFF.
VPATH    LDA   #$E0
         STA   <VZ
VP1      LDD   ,X++
         CMPD  #$7FFF
         BEQ   VP9
         STD   <TMP4
         LDD   ,X++
         PSHS  X
         LDX   <TMP4
         JSR   VVEC
         PULS  X
         BRA   VP1
VP9      RTS

* The pylons: transform each centre, cull it, then project, clamp and draw its five corners.
PYLONSD  LDA   <HDG
         JSR   SETMAT
         LDD   #$7200
         STD   ,Y++
         LDD   #$64FF            ; STAT red
         STD   ,Y++
         CLR   <PYI
PY1      LDB   <PYI
         ASLB
         ASLB
         LDX   #PYLONS
         ABX
         LDD   ,X
         SUBD  <CAMX
         JSR   WRAP12
         STD   <RELX
         LDD   2,X
         SUBD  <CAMZ
         JSR   WRAP12
         STD   <RELZ
         CLRA
         CLRB
         SUBD  <CAMY
         STD   <RELY
         LDB   <PYI
         LDA   #6
         MUL
         ADDD  #PYCX
         STD   <TMP8
         TFR   D,X
         CLR   4,X
         LDU   #PYCENT
         JSR   XFORM
         LDX   <TMP8
         LDD   MB_R
         STD   ,X
         LDD   MB_R+4
         STD   2,X
         CMPD  #120
         BLT   PY9
         CMPD  #3000
         BGT   PY9
         LDD   MB_R
         BPL   PY2
         COMA
         COMB
         ADDD  #1
PY2      STD   MB_AX
         JSR   CULLA
         TSTA
         BPL   PY9
         LDU   #PYRPTS
         LDX   #PROJ
         LDA   #5
         STA   <NVERT
PY3      JSR   XFORM
         JSR   PROJ1
         BCS   PY9
         LEAU  6,U
         LEAX  16,X
         DEC   <NVERT
         BNE   PY3
         LDX   <TMP8
         INC   4,X
         LDX   #PROJ
         LDB   #5
         JSR   CLAMPF
         LDX   #PYRPATH
         JSR   DRAWPATH
PY9      INC   <PYI
         LDA   <PYI
         CMPA  #NPYLONS
         LBLO  PY1
         RTS

* Shots: two red lines from the bottom corners to the centre while SHOTT runs.
SHOTS    TST   <SHOTT
         BEQ   SH9
         DEC   <SHOTT
         LDD   #$64FF
         STD   ,Y++
         LDD   #$1DD0            ; (-200, -560)
         LDX   #-200
         JSR   VPOS
         LDA   #$E0
         STA   <VZ
         LDD   #560
         LDX   #200
         JSR   VVEC
         LDD   #$1DD0            ; (200, -560)
         LDX   #200
         JSR   VPOS
         LDA   #$E0
         STA   <VZ
         LDD   #560
         LDX   #-200
         JSR   VVEC
SH9      RTS

* A trigger fires: the nearest visible pylon close to the line of sight is hit.
FIRE     TST   <FIRENEW
         BEQ   FI9
         LDA   #6
         STA   <SHOTT
         LDA   #3                ; shot sound
         JSR   SNDQUE
         LDA   #$FF
         STA   <HITI
         LDD   #$7FFF
         STD   <HITX
         CLR   <PYI
         LDX   #PYCX
FI1      TST   4,X
         BEQ   FI2
         LDD   ,X
         BPL   FI3
         COMA
         COMB
         ADDD  #1
FI3      CMPD  #90
         BGE   FI2
         LDD   2,X
         CMPD  #2000
         BGE   FI2
         CMPD  <HITX
         BGE   FI2
         STD   <HITX
         LDA   <PYI
         STA   <HITI
FI2      LEAX  6,X
         INC   <PYI
         LDA   <PYI
         CMPA  #NPYLONS
         BLO   FI1
         LDB   <HITI
         BMI   FI9
         ASLB
         ASLB
         LDX   #PYLONS
         ABX
         LDB   MBRAND            ; move it to the far side of the field
         CLRA
         ASLB
         ROLA
         ADDD  #2048
         ADDD  ,X
         STD   ,X
         LDD   2,X
         ADDD  #2048
         STD   2,X
         LDA   SCORE+1           ; 100 points
         ADDA  #1
         DAA
         STA   SCORE+1
         LDA   SCORE
         ADCA  #0
         DAA
         STA   SCORE
         LDA   #4                ; explosion
         JSR   SNDQUE
FI9      RTS

* Game over: the score and the table for a while, then the new score is entered and saved.
PH_OVER  JSR   LISTBEG
         LDD   #VG_JSR|(CORNERS>>1)
         JSR   VCALL
         LDU   #TPOVER
         JSR   TEXTAT
         LDU   #TPSCORE
         JSR   TEXTAT
         LDX   #SCORE
         LDB   #3
         JSR   VBCD
         JSR   HITABLE
         JSR   LISTEND
         LDD   <PHTIMER
         ADDD  #1
         STD   <PHTIMER
         CMPD  #200
         BLO   PO9
         JSR   HIINS
         LDA   #1
         STA   <PHASE
PO9      RTS

* ---- high scores in the NOVRAM ----------------------------------------------------------------
* Enters SCORE into the table when it beats an entry, and saves the table.
HIINS    LDU   #HISCORE
         CLR   <TMP0
HI1      LDA   SCORE
         CMPA  ,U
         BHI   HIIN
         BLO   HI2
         LDA   SCORE+1
         CMPA  1,U
         BHI   HIIN
         BLO   HI2
         LDA   SCORE+2
         CMPA  2,U
         BHI   HIIN
HI2      LEAU  3,U
         INC   <TMP0
         LDA   <TMP0
         CMPA  #3
         BLO   HI1
         RTS
HIIN     LDX   #HISCORE+6
HI3      PSHS  U
         CMPX  ,S++
         BLS   HI4
         LEAX  -1,X
         LDA   ,X
         STA   3,X
         BRA   HI3
HI4      LDD   SCORE
         STD   ,U
         LDA   SCORE+2
         STA   2,U
         LDA   <TMP0
         INCA
         STA   <NEWHI
         JMP   NVSAVE

* Writes the table as 18 cells (high digit first) and a check byte in two cells, then stores.
NVSAVE   LDX   #HISCORE
         LDU   #NOVRAM
         CLR   <TMP0
NS1      LDA   ,X
         ADDA  <TMP0
         STA   <TMP0
         LDA   ,X
         LSRA
         LSRA
         LSRA
         LSRA
         STA   ,U+
         LDA   ,X+
         STA   ,U+
         CMPX  #HISCORE+9
         BNE   NS1
         LDA   <TMP0
         EORA  #$5A
         STA   <TMP0
         LSRA
         LSRA
         LSRA
         LSRA
         STA   ,U+
         LDA   <TMP0
         STA   ,U+
         STA   NVSTORE
         RTS

* Recalls the NOVRAM and reads the table; a blank or damaged table is replaced by the defaults.
NVLOAD   CLRA
         STA   NVRECALL
         LDA   #$80
         STA   NVRECALL
         LDX   #HISCORE
         LDU   #NOVRAM
         CLR   <TMP0
NL1      BSR   NVBYTE
         STA   ,X+
         ADDA  <TMP0
         STA   <TMP0
         CMPX  #HISCORE+9
         BNE   NL1
         BSR   NVBYTE
         EORA  #$5A
         CMPA  <TMP0
         BNE   NL3
         RTS
NL3      LDX   #HIDEF
         LDU   #HISCORE
NL4      LDA   ,X+
         STA   ,U+
         CMPX  #HIDEF+9
         BNE   NL4
         JMP   NVSAVE

NVBYTE   LDA   ,U+
         ANDA  #$0F
         ASLA
         ASLA
         ASLA
         ASLA
         STA   <TMP1
         LDA   ,U+
         ANDA  #$0F
         ORA   <TMP1
         RTS

* ---- start-up ----------------------------------------------------------------------------------
INIT     STA   WDOG
         LDA   #$80
         STA   PRNGCTL
         LDD   #VG_HALT
         STD   $0000
         JSR   NVLOAD
         LDA   #$FF
         STA   <IN0PREV
         CLR   <PHASE
         ANDCC #$EF
         JMP   MAIN

* ---- data --------------------------------------------------------------------------------------
TXSCORE  FCC   "SCORE"
         FCB   0
TXTIME   FCC   "T"
         FCB   0
TXHI     FCC   "HI "
         FCB   0
TXCR     FCC   "C"
         FCB   0
TXNEW    FCC   " NEW"
         FCB   0
* TEXTAT records: dy, dx, STAT, SCAL, text
TPCOIN   FDB   -420,-264,$64FF,$7200
         FCC   "INSERT COIN"
         FCB   0
TPFIRE   FDB   -420,-240,$64FF,$7200
         FCC   "PRESS FIRE"
         FCB   0
TPCRED   FDB   -480,-180,$64C0,$7240
         FCC   "CREDITS "
         FCB   0
TPREV    FDB   -530,300,$64A0,$7280
         FCC   "REV "
         FCB   0
TPOVER   FDB   120,-216,$64FF,$7200
         FCC   "GAME OVER"
         FCB   0
TPSCORE  FDB   20,-216,$66FF,$7200
         FCC   "SCORE "
         FCB   0
TPHI1    FDB   -248,-144,$66C0,$7240
         FCC   "1 "
         FCB   0
TPHI2    FDB   -296,-144,$66C0,$7240
         FCC   "2 "
         FCB   0
TPHI3    FDB   -344,-144,$66C0,$7240
         FCC   "3 "
         FCB   0
HIDEF    FCB   $00,$50,$00,$00,$30,$00,$00,$10,$00

* Cube corners and the path through its twelve edges.
CUBEPTS  FDB   -100,-100,-100, 100,-100,-100, 100,-100,100, -100,-100,100
         FDB   -100,100,-100,  100,100,-100,  100,100,100,  -100,100,100
CUBEPATH FCB   $80,1,2,3,0,4,5,6,7,4,$81,5,$82,6,$83,7,$FF
* The tilt: rows of Rx (20 degrees, 1.14), four words a row as the mathbox reads them.
RXROWS   FDB   $4000,0,0,0, 0,15396,5604,0, 0,-5604,15396,0
* Pylon: its centre, then four base corners and the top; the path through its eight edges.
PYCENT   FDB   0,60,0
PYRPTS   FDB   -50,0,-50, 50,0,-50, 50,0,50, -50,0,50, 0,120,0
PYRPATH  FCB   $80,1,2,3,0,4,2,$81,4,3,$FF
* A horizon peak, from its left foot.
PEAK     FDB   40,60, 40,-60, $7FFF
PYINIT   FDB   0,1600, -500,1400, 700,2000, -200,2600, 100,3300, -900,600, 1200,1200, -1300,1900
         FDB   1700,300, -1700,2400, 2000,1500, 1500,2900, -1100,3700, 600,3900, -2000,800, 1900,3500
MTINIT   FDB   -380,-250,-100,60,220,350

         INCLUDE sintab.asm
         INCLUDE fonttab.asm

* Screen-width word: half width of the horizon line (4:3 314, wide screen 484).
         FILL  $FF,$AEBD-*
* Keeps the peak at ,X and the one at 2,X between -395 and +395, wrapping them to the other side
* (the limits follow the screen width).
WRAPX    LDD   ,X
         SUBD  #395
         BLE   WX1
         ADDD  #-390
         STD   ,X
         BRA   WX2
WX1      LDD   ,X
         ADDD  #395
         BGE   WX2
         SUBD  #-390
         STD   ,X
WX2      LDD   2,X
         ADDD  #-395
         BLE   WX3
         SUBD  #390
         STD   2,X
         RTS
WX3      LDD   2,X
         SUBD  #-395
         BGE   WX4
         ADDD  #390
         STD   2,X
WX4      RTS

         FILL  $FF,$EB54-*
HORIZW   FDB   $013A             ; $EB54 (wide screen: $01E4)

* Interrupt: a pushed pc outside $6000-$EF53 means the program ran away: stop with SWI.
         FILL  $FF,$EF56-*
IRQ      LDD   10,S
         CMPD  #$6000
         BLO   IRQBAD
         CMPD  #$EF53
         BHI   IRQBAD
         LDA   #$48
         TFR   A,DP
         STA   IRQACK
         INC   <IRQCNT
         RTI
IRQBAD   SWI

* Reset: mask, stack, DP, first bank, clear the program RAM, then start in the fixed ROM.
         FILL  $FF,$F261-*
RESET    ORCC  #$50
         LDS   #STACKTOP
         LDA   #$48
         TFR   A,DP
         CLRA
         STA   BANKSEL
         STA   WDOG
         LDX   #$4800
RS1      CLR   ,X+
         CMPX  #STACKTOP
         BNE   RS1
         JMP   INIT

* Where SWI, FIRQ and NMI lead: nothing more happens until the watchdog resets the board.
HALT     BRA   HALT

         FILL  $FF,$FFF2-*
         FDB   HALT              ; SWI3
         FDB   HALT              ; SWI2
         FDB   HALT              ; FIRQ
         FDB   IRQ               ; IRQ
         FDB   HALT              ; SWI
         FDB   HALT              ; NMI
         FDB   RESET             ; RESET
