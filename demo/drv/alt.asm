* Sequel demo: the main CPU's alternate program set (our own, free), shown at $6000-$7FFF and
* $A000-$FFFF while bit 7 of the output latch $4684 is set. The packer takes $6000-$7FFF and
* $A000-$FFFF of the image (the vector ROM assembled here only lends its labels).
*
* The primary set reaches this set only through the ROM-set trampoline (altcall.inc), which calls
* the entry points of ALTTAB. Here live the game (start and play: targets in 3-D through the
* mathbox, the cursor on the yoke, shots, time and score) and the turning model of the attract
* screen. Routines called through the trampoline in bank 2 (A_START) leave the bank alone: the
* trampoline returns into that bank. This set has its own vectors; an IRQ taken here runs this
* set's copy of the IRQ routine.
*
* Places the machine rewrites for the wide screen:
*   $7B5A, $7C6A  SUBD MB_ZH in the two view tests (wide screen: JSR $7F00, |x| - depth)
*   $7F00-$7F0F   left free for the routine the machine puts there
*   $D9B4, $D9B9, $D9BE, $D9C3  the cursor's x limits -528 and 528 (wide screen: -704 and 704)

         INCLUDE drv.inc
         INCLUDE vrom.asm

         SETDP DPAGE

SC_PLAY  EQU   $7219      ; SCAL of the play field: binary 2, linear 25 (4.45 units a screen unit)
CURXMAX  EQU   528        ; cursor's x limit in play units: 119 screen units (wide screen 704)
CURYMAX  EQU   400
NEAR     EQU   200        ; targets are drawn from this depth...
FAR      EQU   3200       ; ... to this one

* ==== alternate low set $6000-$7FFF: the 3-D work =================================================
         ORG   $6000
         FCC   "DRV-A"
         FCB   0

* Rotation about the vertical axis by A (256 steps a turn) into the mathbox matrix (rows at
* MB_M), with the view offset t = 0 and the constants the VIEW routine reads.
SETROT   PSHS  A
         CLRA
         CLRB
         LDX   #MB_T             ; t = 0
@t       STD   ,X++
         CMPX  #MB_R
         BNE   @t
         STD   MB_ZERO
         LDX   #MB_M             ; every term 0, then the turn's own
@m       STD   ,X++
         CMPX  #MB_M+24
         BNE   @m
         LDD   #$4000            ; row 1: 0, 1, 0
         STD   MB_M+10
         LSRA                    ; one half
         STD   MB_HALF
         PULS  B
         LDX   #SINTAB
         ABX                     ; two bytes an entry
         ABX
         LDD   128,X
         STD   MB_M              ; row 0: cos, 0, sin
         STD   MB_M+20           ; row 2: -sin, 0, cos
         LDD   ,X
         STD   MB_M+4
         NEGA
         NEGB
         SBCA  #0
         STD   MB_M+16
         RTS

* Runs VIEW on MB_V: MB_R = M x v, MB_ZH = depth / 2.
MBVIEW   LDD   #MB_MA            ; ma: high bit, then the low byte
         STD   MBMAHI
         LDA   #MB_VIEW
         STA   MBSTART
@busy    LDA   IN1
         BMI   @busy
         RTS

* D = D x 1024 / depth (depth in T6, positive) through the divider. C set when |D| >= 2 depth:
* the point lies too far to the side to be drawn.
PSCALE   CLR   <T0
         TSTA
         BPL   @plus
         COM   <T0
         NEGA
         NEGB
         SBCA  #0
@plus    STD   MBDVD             ; the dividend goes in before the divisor
         LSRA
         RORB
         CMPD  <T6
         BHS   @wide             ; |D| / 2 >= depth
         LDD   <T6
         STD   MBDVS             ; its low byte divides: quotient = |D| / depth, 14 fraction bits
         LDX   #4
         LDD   MBQUOT
@scale   LSRA
         RORB
         LEAX  -1,X
         BNE   @scale
         TST   <T0
         BPL   @done
         NEGA
         NEGB
         SBCA  #0
@done    ANDCC #$FE
         RTS
@wide    ORCC  #$01
         RTS

* MB_AX = |MB_R x|.
ABSX     LDD   MB_R
         BPL   @keep
         NEGA
         NEGB
         SBCA  #0
@keep    STD   MB_AX
         RTS

* Projects MB_R into (X = screen x, D = screen y); C set when it cannot be drawn.
PROJECT  LDD   MB_R+4
         STD   <T6
         LDD   MB_R+2
         BSR   PSCALE
         BCS   @out
         PSHS  D
         LDD   MB_R
         BSR   PSCALE
         TFR   D,X
         PULS  D
@out     RTS

* The attract model: an octahedron turning about its vertical axis, right of the centre and a
* little below it. Its points and path are data in bank 2. Any point outside the view hides it.
MODEL    LDA   <ANGLE
         ADDA  #3
         STA   <ANGLE
         JSR   SETROT
         STA   BANK2
         LDX   B2_MODEL
         STX   <PATHAT           ; next model point
         LDA   B2_MODEL+4
         STA   <NPTS
         LDX   #PROJP
         STX   <T4               ; next projected entry
@point   LDU   <PATHAT
         LDD   ,U
         STD   MB_V
         LDD   2,U
         STD   MB_V+2
         LDD   4,U
         STD   MB_V+4
         LEAU  6,U
         STU   <PATHAT
         JSR   MBVIEW
         LDD   MB_R              ; the model stands at (300, -100, 1100) from the eye
         ADDD  #300
         STD   MB_R
         LDD   MB_R+2
         SUBD  #100
         STD   MB_R+2
         LDD   MB_R+4
         ADDD  #1100
         STD   MB_R+4
         ASRA
         RORB
         STD   MB_ZH
         JSR   ABSX
         JSR   CULLM
         TSTA
         BPL   @hide
         JSR   PROJECT
         BCS   @hide
         LDU   <T4
         STX   ,U
         STD   2,U
         LEAU  4,U
         STU   <T4
         DEC   <NPTS
         BNE   @point
         LDD   #SC_B2
         STD   ,Y++
         LDD   #$62FF
         STD   ,Y++
         LDX   B2_MODEL+2
         JMP   DRAWPATH
@hide    RTS

* Draws a path through the points at PROJP: X = path bytes (point number, $80 added for a move
* to it, $FF ends), from the centre.
DRAWPATH LDD   #VG_CNTR
         STD   ,Y++
         CLRA
         CLRB
         STD   <LASTX
         STD   <LASTY
@next    LDB   ,X+
         CMPB  #$FF
         BEQ   @done
         PSHS  X
         LDA   #$E0
         BITB  #$80
         BEQ   @z
         CLRA
@z       STA   <ZBITS
         ANDB  #$7F
         LDA   #4
         MUL
         ADDD  #PROJP
         TFR   D,U
         LDD   ,U
         SUBD  <LASTX
         TFR   D,X
         LDD   ,U
         STD   <LASTX
         LDD   2,U
         SUBD  <LASTY
         PSHS  D
         LDD   2,U
         STD   <LASTY
         PULS  D
         JSR   VVECZ
         PULS  X
         BRA   @next
@done    RTS

* The view test of a target: D = |x| - depth / 2, negative inside the view.
         FILL  $FF,$7B57-*
CULLT    LDD   MB_AX                         ; $7B57
         SUBD  MB_ZH                         ; $7B5A (wide screen: JSR $7F00)
         RTS

* The view test of the attract model's points, the same rule.
         FILL  $FF,$7C67-*
CULLM    LDD   MB_AX                         ; $7C67
         SUBD  MB_ZH                         ; $7C6A (wide screen: JSR $7F00)
         RTS

         FILL  $FF,$7F00-*
         FILL  $FF,$7F10-*                   ; $7F00-$7F0F: the wide-screen routine's place
         FILL  $FF,$8000-*

* ==== alternate high set $A000-$FFFF ===============================================================
         ORG   ALTTAB
         FDB   START,PLAY,AMODEL             ; A_START, A_PLAY, A_MODEL

* Game start (called through the trampoline in bank 2: no bank changes here).
START    CLRA
         CLRB
         STD   SCOREV
         STA   SCOREV+2
         STD   <CURX
         STD   <CURY
         STD   <TRAVEL
         STD   <TIMER
         STA   <TICKS
         STA   <SHOT
         STA   <NEWRANK
         LDA   #$30
         STA   <SECS
         LDX   #TGINIT
         LDU   #TGTS
@copy    LDD   ,X++
         STD   ,U++
         CMPX  #TGINIT+6*NTGTS
         BNE   @copy
         LDA   #SND_START
         JSR   SNDQUE
         LDA   #SND_SPEAK
         JSR   SNDQUE
         LDA   #PH_N_PLAY
         STA   PHASE
         RTS

* The attract model (the primary set's attract screen calls it).
AMODEL   INC   <ALTRUN
         JMP   MODEL

* One pass of play: steer, draw, shoot, count the time.
PLAY     INC   <ALTRUN
         JSR   STEER
         JSR   LISTBEG
         LDD   #ST_WHITE
         STD   ,Y++
         LDD   #VG_JSR|(EDGES>>1)
         STD   ,Y++
         JSR   PSTATUS
         LDA   #3
         LDB   #B3_GRID
         JSR   BKCALL
         JSR   TARGETS
         JSR   CURSOR
         JSR   SHOTS
         JSR   LISTEND
         JSR   SHOOT
         JMP   CLOCK

* Status line of the play: score left (yellow), seconds left (red).
PSTATUS  LDD   #$66E0
         STD   ,Y++
         LDD   #VG_JSR|(ANCH_L>>1)
         STD   ,Y++
         LDX   #TX_SC
         JSR   VTEXT
         LDX   #SCOREV
         LDB   #3
         JSR   VBCD
         LDD   #$64E0
         STD   ,Y++
         LDD   #VG_JSR|(ANCH_R>>1)
         STD   ,Y++
         LDX   #TX_T
         JSR   VTEXT
         LDX   #SECS
         LDB   #1
         JMP   VBCD

* The yoke moves the cursor (an eighth of the deflection a pass); the flight goes on, faster
* with a thumb button held.
STEER    LDA   <YAWV
         BSR   DEFLECT
         ADDD  <CURX
         STD   <CURX
         JSR   CLAMPX
         LDA   <PITCHV
         BSR   DEFLECT
         ADDD  <CURY
         CMPD  #-CURYMAX
         BGE   @low
         LDD   #-CURYMAX
@low     CMPD  #CURYMAX
         BLE   @high
         LDD   #CURYMAX
@high    STD   <CURY
         LDD   #12
         TST   <THUMBS
         BEQ   @fly
         LDD   #24
@fly     ADDD  <TRAVEL
         STD   <TRAVEL
         RTS

* D = (A - 128) / 8, signed.
DEFLECT  SUBA  #$80
         ASRA
         ASRA
         ASRA
         TFR   A,B
         SEX
         RTS

* The targets: each centre through the mathbox, the view test, the projection; a diamond of
* radius 60 field units at the projected centre. TGSCR keeps what was drawn for the shots.
TARGETS  CLRA
         JSR   SETROT
         LDD   #SC_PLAY
         STD   ,Y++
         LDD   #$64E0
         STD   ,Y++
         CLR   <OBJI
@each    LDB   <OBJI
         LDA   #6
         MUL
         TFR   D,U
         LEAX  TGTS,U
         LEAU  TGSCR,U
         CLR   4,U
         CLR   5,U
         LDD   ,X
         STD   MB_V
         LDD   2,X
         STD   MB_V+2
         LDD   4,X
         SUBD  <TRAVEL
         ANDA  #$0F
         CMPD  #NEAR
         BLO   @skip
         CMPD  #FAR
         BHI   @skip
         STD   MB_V+4
         JSR   MBVIEW
         JSR   ABSX
         JSR   CULLT
         TSTA
         BPL   @skip
         JSR   PROJECT
         BCS   @skip
         STX   ,U
         STD   2,U
         LDD   #60
         JSR   PSCALE
         BCS   @skip
         STD   4,U
         JSR   DIAMOND
@skip    INC   <OBJI
         LDA   <OBJI
         CMPA  #NTGTS
         BLO   @each
         RTS

* A diamond around the target at U (x, y, radius).
DIAMOND  LDD   2,U
         SUBD  4,U
         LDX   ,U
         JSR   VAT
         LDX   4,U
         LDD   4,U
         JSR   VDRAW
         LDD   4,U
         PSHS  D
         CLRA
         CLRB
         SUBD  ,S
         TFR   D,X
         PULS  D
         JSR   VDRAW
         LDD   4,U
         NEGA
         NEGB
         SBCA  #0
         TFR   D,X
         JSR   VDRAW
         LDX   4,U
         LDD   4,U
         NEGA
         NEGB
         SBCA  #0
         JMP   VDRAW

* The cursor at (CURX, CURY).
CURSOR   LDD   #SC_PLAY
         STD   ,Y++
         LDX   <CURX
         LDD   <CURY
         JSR   VAT
         LDD   #VG_JSR|(CROSS>>1)
         STD   ,Y++
         RTS

* The shot: two red lines from the bottom corners to the cursor while SHOT runs.
SHOTS    TST   <SHOT
         BEQ   @done
         DEC   <SHOT
         LDD   #$64FF
         STD   ,Y++
         LDX   #-450
         BSR   @line
         LDX   #450
@line    PSHS  X
         LDD   #-600
         JSR   VAT
         LDD   <CURX
         SUBD  ,S
         TFR   D,X
         LDD   <CURY
         ADDD  #600
         PULS  U
         JMP   VDRAW
@done    RTS

* A trigger fires: the biggest (nearest) drawn target around the cursor is hit, goes far away
* and scores 100.
SHOOT    TST   <FIRE
         LBEQ  @done
         LDA   #6
         STA   <SHOT
         LDA   #SND_SHOT
         JSR   SNDQUE
         LDA   #$FF
         STA   <HITN
         CLRA
         CLRB
         STD   <HITD
         CLR   <OBJI
         LDU   #TGSCR
@each    LDD   4,U
         BEQ   @next
         ADDD  #32
         STD   <T4
         LDD   ,U
         SUBD  <CURX
         BPL   @ax
         NEGA
         NEGB
         SBCA  #0
@ax      CMPD  <T4
         BHS   @next
         LDD   2,U
         SUBD  <CURY
         BPL   @ay
         NEGA
         NEGB
         SBCA  #0
@ay      CMPD  <T4
         BHS   @next
         LDD   4,U
         CMPD  <HITD
         BLS   @next
         STD   <HITD
         LDA   <OBJI
         STA   <HITN
@next    LEAU  6,U
         INC   <OBJI
         LDA   <OBJI
         CMPA  #NTGTS
         BLO   @each
         LDB   <HITN
         BMI   @done
         LDA   #6
         MUL
         ADDD  #TGTS
         TFR   D,X
         LDB   MBRAND
         SEX
         ASLB
         ROLA
         ASLB
         ROLA
         STD   ,X
         LDD   4,X
         ADDD  #2048
         STD   4,X
         LDA   SCOREV+1
         ADDA  #$01
         DAA
         STA   SCOREV+1
         LDA   SCOREV
         ADCA  #0
         DAA
         STA   SCOREV
         LDA   #SND_BOOM
         JSR   SNDQUE
@done    RTS

* Seconds: ten points for each one flown; when the time is up, game over.
CLOCK    INC   <TICKS
         LDA   <TICKS
         CMPA  #60
         BLO   @done
         CLR   <TICKS
         LDA   SCOREV+2
         ADDA  #$10
         DAA
         STA   SCOREV+2
         LDA   SCOREV+1
         ADCA  #0
         DAA
         STA   SCOREV+1
         LDA   SCOREV
         ADCA  #0
         DAA
         STA   SCOREV
         LDA   <SECS
         ADDA  #$99
         DAA
         STA   <SECS
         BNE   @done
         LDA   #PH_N_OVER
         STA   PHASE
         CLRA
         CLRB
         STD   <TIMER
         LDA   #SND_OVER
         JSR   SNDQUE
@done    RTS

         INCLUDE common.asm
         INCLUDE ../corvane/sintab.asm

TX_SC    FCC   "SC "
         FCB   0
TX_T     FCC   "T "
         FCB   0
* Targets at the start: x, y (from the eye), z in the field (4096 units, wrapping).
TGINIT   FDB   0,-120,900, -300,-60,1400, 250,40,1900, -150,-140,2400
         FDB   350,-100,2900, -380,20,3400, 120,-30,3900, -60,80,400

* The cursor's x limits (the machine widens them for the wide screen).
         FILL  $FF,$D9B1-*
CLAMPX   LDX   <CURX                         ; $D9B1
         CMPX  #-CURXMAX                     ; $D9B3
         BGE   @low
         LDX   #-CURXMAX                     ; $D9B8
@low     STX   <CURX                         ; $D9BB
         CMPX  #CURXMAX                      ; $D9BD
         BLE   @high
         LDX   #CURXMAX                      ; $D9C2
@high    STX   <CURX                         ; $D9C5
         RTS

* ---- vectors of this set -------------------------------------------------------------------------
         FILL  $FF,$FFF2-*
* SWI3, SWI2, FIRQ, IRQ, SWI, NMI; RESET is never taken here (a reset selects the primary set).
         FDB   STOP,STOP,STOP,IRQ,STOP,STOP,STOP
